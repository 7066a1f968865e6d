#include "foundation/when.h"

#include <variant>

namespace tavoro::foundation {

namespace {

using detail::Condition;
using platform::AsyncStream;

struct Tick {};
struct End {
  Result<> outcome;
};
using Change = std::variant<Condition, Tick, End>;

/// The elements and the ticks in the order in which they happen, for as long as it lives.
class Changes {
 public:
  Changes(AsyncStream<Condition> conditions, const WaitOptions& options) {
    reader_ =
        platform::spawn([sink = channel_.second, conditions = std::move(conditions)]() mutable -> Task<void> {
          Result<> outcome = co_await platform::resultOf(read(std::move(conditions), sink));
          sink.yield(End{std::move(outcome)});
        });
    const auto scope = platform::overrideDependency<platform::ContinuousClockKey>(options.on);
    ticker_ =
        platform::spawn([sink = channel_.second, period = options.every] { return tick(period, sink); });
  }

  ~Changes() {
    ticker_->cancel();
    reader_->cancel();
  }

  Task<std::optional<Change>> next() { return channel_.first.next(); }

 private:
  using Sink = AsyncStream<Change>::Continuation;

  static Task<void> tick(platform::Duration period, Sink sink) {
    do co_await platform::sleep(period);
    while (sink.yield(Tick{}));
  }

  static Task<void> read(AsyncStream<Condition> conditions, Sink sink) {
    while (true) {
      std::optional<Condition> condition = co_await conditions.next();
      if (!condition || !sink.yield(*std::move(condition))) co_return;
    }
  }

  std::pair<AsyncStream<Change>, Sink> channel_ = AsyncStream<Change>::make();
  std::optional<platform::TaskHandle> ticker_;
  std::optional<platform::TaskHandle> reader_;
};

Task<bool> shouldPerform(AsyncStream<Condition> conditions, WaitOptions options) {
  const platform::Duration start = options.on->now();
  Changes changes(std::move(conditions), options);
  Condition latest;
  bool hasTicked = false;
  while (true) {
    std::optional<Change> change = co_await changes.next();
    if (!change) throw Error(platform::CancellationError{});
    if (const End* end = std::get_if<End>(&*change)) {
      valueOrThrow(end->outcome);
      if (!latest) co_return false;
      continue;
    }
    if (Condition* condition = std::get_if<Condition>(&*change)) {
      latest = std::move(*condition);
    } else {
      hasTicked = true;
    }
    if (!latest || !hasTicked) continue;

    if (options.on->now() - start >= options.deadline) break;
    if (latest()) co_return true;
  }
  if (!options.performOperationOnDeadlineHit) throw Error(AsyncSequenceTimeoutError{});
  co_return true;
}

}  // namespace

Error toError(AsyncSequenceTimeoutError /*error*/) {
  return {"AsyncSequenceTimeoutError", 1, "The awaited value did not come in time."};
}

Task<void> detail::when(AsyncStream<Condition> conditions, WaitOptions options, WaitOperation operation) {
  const bool perform = co_await shouldPerform(std::move(conditions), std::move(options));
  if (perform) co_await operation();
}

}  // namespace tavoro::foundation
