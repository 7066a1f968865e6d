#pragma once

#include <expected>
#include <optional>
#include <type_traits>

// A result's two sides, each as an optional.
namespace tavoro::api {

/// The failure, or nothing for a success.
template <class T, class E>
std::optional<E> error(const std::expected<T, E>& result) {
  if (result) return std::nullopt;
  return result.error();
}

/// The success, or nothing for a failure.
template <class T, class E>
requires(!std::is_void_v<T>) std::optional<T> value(const std::expected<T, E>& result) {
  if (!result) return std::nullopt;
  return *result;
}

}  // namespace tavoro::api
