#pragma once

#include <utility>

#include <boost/asio/any_io_executor.hpp>

#include "platform/dependencies/dependencies.h"

namespace tavoro::platform {

/// An executor that puts dependency overrides in force around all that it runs, which is how they follow a
/// task from one resumption to the next.
class ScopedExecutor {
  using Inner = boost::asio::any_io_executor;

 public:
  ScopedExecutor(Inner inner, DependencyValues values)
      : inner_(std::move(inner)), values_(std::move(values)) {}

  template <class Function>
  void execute(Function function) const {
    inner_.execute([values = values_, function = std::move(function)]() mutable {
      const DependencyScope scope(std::move(values));
      std::move(function)();
    });
  }

  template <class Property>
  auto query(const Property& property) const
      -> decltype(boost::asio::query(std::declval<Inner>(), property)) {
    return boost::asio::query(inner_, property);
  }

  ScopedExecutor require(boost::asio::execution::blocking_t::never_t never) const {
    return {boost::asio::require(inner_, never), values_};
  }

  bool operator==(const ScopedExecutor& other) const noexcept {
    return inner_ == other.inner_ && values_ == other.values_;
  }

 private:
  Inner inner_;
  DependencyValues values_;
};

}  // namespace tavoro::platform
