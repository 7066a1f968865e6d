#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/dispatch_queue.h"

namespace tavoro::platform {

/// Carries log records from any thread to a writer that may be slow or stuck, in order and in bounded memory.
/// A record after a quiet spell is written at once, and those on its heels in batches. An idle spool costs no
/// wake-ups. Owned by a `shared_ptr`; it lives until what it holds is written.
class LogSpool : public std::enable_shared_from_this<LogSpool> {
 public:
  /// The records of a batch lie back to back in memory, so a run of them can be written in one call.
  using Writer = std::move_only_function<void(std::span<const std::string_view> records)>;

  /// With this many bytes waiting, every new record is dropped; with half as many, the expendable ones.
  static constexpr std::size_t capacity = 4 * 1024 * 1024;

  /// `writer` runs on `queue`, a background queue, and must not throw.
  LogSpool(DispatchQueue queue, Writer writer);

  /// Adds the record made of `pieces`. Never waits for the writer.
  void append(std::initializer_list<std::string_view> pieces, bool isExpendable);

  /// Waits until all that was appended is written, but for half a second at most.
  void flush();

  /// While it is held, records wait and `flush` writes nothing.
  void setHeld(bool isHeld);

 private:
  struct Batch {
    std::string bytes;
    std::vector<std::size_t> lengths;
  };

  void wake(std::unique_lock<std::mutex> lock);
  void writeWhileBusy();
  bool writeWaiting();

  const DispatchQueue queue_;
  Writer writer_;
  Batch writing_;  // touched only on the queue

  std::mutex mutex_;
  Batch waiting_;
  bool isAwake_ = false;
  bool isHeld_ = false;
};

}  // namespace tavoro::platform
