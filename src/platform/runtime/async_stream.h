#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/runtime/event.h"

namespace tavoro::platform {

/// A sequence of values that one task reads as they come:
///
///     auto [stream, continuation] = AsyncStream<int>::make();
///     for (auto value = co_await stream.next(); value; value = co_await stream.next()) ...
template <class T>
class AsyncStream {
  struct Buffer;

 public:
  /// Gives the next value, or nothing at the end.
  using Pull = std::move_only_function<Task<std::optional<T>>()>;

  /// The producer's side. Copies feed the same stream, from any thread.
  class Continuation {
   public:
    /// Never waits. False when the value was dropped, because the stream has ended or its buffer is full.
    bool yield(T value) const {
      const std::lock_guard lock(buffer_->mutex);
      if (buffer_->finished || buffer_->values.size() >= buffer_->limit) return false;
      buffer_->values.push_back(std::move(value));
      buffer_->changed.set();
      return true;
    }

    /// The reader gets what is buffered, and then the end.
    void finish() const {
      std::unique_lock lock(buffer_->mutex);
      buffer_->finished = true;
      buffer_->changed.set();
      auto handler = std::exchange(buffer_->onTermination, nullptr);
      lock.unlock();
      if (handler) handler();
    }

    /// `handler` runs once, when the stream is finished, dropped, or its reader cancelled.
    void onTermination(std::move_only_function<void()> handler) const {
      std::unique_lock lock(buffer_->mutex);
      buffer_->onTermination = std::move(handler);
      const bool finished = buffer_->finished;
      lock.unlock();
      if (finished) finish();
    }

   private:
    friend AsyncStream;
    explicit Continuation(std::shared_ptr<Buffer> buffer) : buffer_(std::move(buffer)) {}

    std::shared_ptr<Buffer> buffer_;
  };

  /// A stream fed through its continuation, holding at most `limit` unread values.
  static std::pair<AsyncStream, Continuation> make(
      std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    Continuation continuation(std::make_shared<Buffer>(limit));
    auto reader = std::make_unique<Reader>(continuation);
    return {AsyncStream([reader = std::move(reader)] { return reader->next(); }), std::move(continuation)};
  }

  /// A stream that ends at once.
  static AsyncStream finished() {
    return AsyncStream([]() -> Task<std::optional<T>> { co_return std::nullopt; });
  }

  /// A stream that asks `pull` for each value, in the reader's task.
  explicit AsyncStream(Pull pull) : pull_(std::move(pull)) {}

  /// The next value; nothing once the stream has ended or the reading task is cancelled.
  Task<std::optional<T>> next() { return pull_(); }

  /// The stream of `transform(value)`.
  template <class Transform, class U = std::invoke_result_t<Transform&, T>>
  AsyncStream<U> map(Transform transform) && {
    return AsyncStream<U>([source = std::move(*this), transform]() mutable -> Task<std::optional<U>> {
      std::optional<T> value = co_await source.next();
      if (!value) co_return std::nullopt;
      co_return std::optional<U>(std::in_place, transform(std::move(*value)));
    });
  }

 private:
  struct Buffer {
    explicit Buffer(std::size_t valueLimit) : limit(valueLimit) {}

    const std::size_t limit;
    std::mutex mutex;
    std::list<T> values;  // unlike a deque, holds no memory while it is empty
    bool finished = false;
    std::move_only_function<void()> onTermination;
    Event changed;
  };

  struct Reader {
    explicit Reader(Continuation source) : producer(std::move(source)) {}
    ~Reader() { producer.finish(); }

    Task<std::optional<T>> next() {
      Buffer& buffer = *producer.buffer_;
      bool cancelled = co_await isCancelled();
      while (!cancelled) {
        {
          const std::lock_guard lock(buffer.mutex);
          if (!buffer.values.empty()) {
            std::optional<T> value(std::in_place, std::move(buffer.values.front()));
            buffer.values.pop_front();
            co_return value;
          }
          if (buffer.finished) co_return std::nullopt;
          buffer.changed.reset();
        }
        cancelled = !co_await buffer.changed.wait();
      }
      producer.finish();
      co_return std::nullopt;
    }

    Continuation producer;
  };

  Pull pull_;
};

}  // namespace tavoro::platform
