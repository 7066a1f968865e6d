#include "platform/system_log/log_spool.h"

#include <future>

#include "platform/dependencies/dependencies.h"

namespace tavoro::platform {
namespace {

constexpr std::chrono::milliseconds batchInterval{10};
constexpr std::chrono::milliseconds flushLimit{500};

}  // namespace

LogSpool::LogSpool(DispatchQueue queue, Writer writer)
    : queue_(std::move(queue)), writer_(std::move(writer)) {}

void LogSpool::append(std::initializer_list<std::string_view> pieces, bool isExpendable) {
  std::unique_lock lock(mutex_);
  const std::size_t start = waiting_.bytes.size();
  if (start >= (isExpendable ? capacity / 2 : capacity)) return;
  for (const std::string_view piece : pieces) waiting_.bytes += piece;
  waiting_.lengths.push_back(waiting_.bytes.size() - start);
  wake(std::move(lock));
}

void LogSpool::flush() {
  std::promise<void> written;
  const std::future<void> done = written.get_future();
  queue_.async([self = shared_from_this(), written = std::move(written)]() mutable {
    self->writeWaiting();
    written.set_value();
  });
  done.wait_for(flushLimit);
}

void LogSpool::setHeld(bool isHeld) {
  std::unique_lock lock(mutex_);
  isHeld_ = isHeld;
  wake(std::move(lock));
}

void LogSpool::wake(std::unique_lock<std::mutex> lock) {
  if (isHeld_ || std::exchange(isAwake_, true)) return;
  lock.unlock();
  // The writer serves every caller, so it must not run on the clock of the one that happened to wake it.
  const DependencyScope noOverrides({});
  queue_.async([self = shared_from_this()] { self->writeWhileBusy(); });
}

void LogSpool::writeWhileBusy() {
  if (!writeWaiting()) {
    const std::lock_guard lock(mutex_);
    if (isHeld_ || waiting_.lengths.empty()) {
      isAwake_ = false;
      waiting_.bytes.shrink_to_fit();
      writing_.bytes.shrink_to_fit();
      return;
    }
  }
  queue_.asyncAfter(batchInterval, [self = shared_from_this()] { self->writeWhileBusy(); });
}

bool LogSpool::writeWaiting() {
  {
    const std::lock_guard lock(mutex_);
    if (isHeld_ || waiting_.lengths.empty()) return false;
    std::swap(waiting_, writing_);
  }
  std::vector<std::string_view> records;
  records.reserve(writing_.lengths.size());
  for (const char* next = writing_.bytes.data(); const std::size_t length : writing_.lengths) {
    records.emplace_back(next, length);
    next += length;
  }
  writer_(records);
  writing_.bytes.clear();
  writing_.lengths.clear();
  return true;
}

}  // namespace tavoro::platform
