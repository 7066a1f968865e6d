#pragma once

#include <type_traits>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/require.hpp>

namespace tavoro::platform {

/// Makes `mainQueueDescriptor()` readable, if `loop` is the main one and anyone has asked for that
/// descriptor.
void announceWork(const boost::asio::io_context& loop);

/// An Asio loop's executor that announces the work it is given. Asio wakes only the threads that wait inside
/// the loop, and the main thread may be waiting in a toolkit's instead. It is no larger than `Inner`: a
/// strand over anything larger would be allocated anew at each step of a task.
template <class Inner = boost::asio::io_context::executor_type>
class LoopExecutor {
 public:
  explicit LoopExecutor(Inner inner) noexcept : inner_(std::move(inner)) {}

  template <class Function>
  void execute(Function&& function) const {
    // The work may run, and destroy this executor, before the call returns.
    const boost::asio::io_context& loop = inner_.context();
    inner_.execute(std::forward<Function>(function));
    announceWork(loop);
  }

  template <class Property>
  auto query(const Property& property) const noexcept
      -> decltype(boost::asio::query(std::declval<const Inner&>(), property)) {
    return boost::asio::query(inner_, property);
  }

  template <class Property>
  auto require(const Property& property) const
      -> LoopExecutor<std::decay_t<decltype(boost::asio::require(std::declval<const Inner&>(), property))>> {
    return decltype(require(property))(boost::asio::require(inner_, property));
  }

  bool operator==(const LoopExecutor& other) const noexcept { return inner_ == other.inner_; }

 private:
  Inner inner_;
};

}  // namespace tavoro::platform
