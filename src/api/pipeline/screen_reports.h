#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/runtime/async_stream.h"

namespace tavoro::api {

/// What one of the application's screens reports, for a task to read in order. The screen may report from any
/// thread, too often, too late or never: dropping a callback is a report too, so no wait outlasts the screen.
template <class Reason>
class ScreenReports {
 public:
  /// Reports its argument, and nothing once its last copy is gone.
  std::function<void(Reason)> completion() const {
    return [reporter = std::make_shared<Reporter>(channel_.second, std::nullopt)](Reason reason) {
      reporter->reports.yield(std::move(reason));
    };
  }

  /// Reports `reason` when it is called, and when its last copy is gone.
  std::function<void()> finisher(Reason reason) const {
    return [reporter = std::make_shared<Reporter>(channel_.second, std::move(reason))] {
      reporter->reports.yield(reporter->last);
    };
  }

  Task<std::optional<Reason>> next() {
    std::optional<Report> report = co_await channel_.first.next();
    co_return std::move(*report);
  }

 private:
  using Report = std::optional<Reason>;
  using Stream = platform::AsyncStream<Report>;

  struct Reporter {
    Reporter(typename Stream::Continuation continuation, Report lastReport)
        : reports(std::move(continuation)), last(std::move(lastReport)) {}
    ~Reporter() { reports.yield(last); }

    const typename Stream::Continuation reports;
    const Report last;
  };

  std::pair<Stream, typename Stream::Continuation> channel_ = Stream::make();
};

}  // namespace tavoro::api
