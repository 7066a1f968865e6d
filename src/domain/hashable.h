#pragma once

#include <concepts>
#include <cstddef>
#include <functional>

namespace tavoro::domain {

/// A value that may be the key of an unordered container: its `std::hash` is its `hashValue()`.
template <class T>
concept Hashable = requires(const T& value) {
  { value.hashValue() } -> std::same_as<std::size_t>;
};

}  // namespace tavoro::domain

template <tavoro::domain::Hashable T>
struct std::hash<T> {
  std::size_t operator()(const T& value) const { return value.hashValue(); }
};
