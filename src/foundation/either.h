#pragma once

#include <concepts>
#include <expected>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavoro::foundation {

/// One of two values, whose types may be the same: `Either<int, int>::left(1)`.
template <class Left, class Right>
class Either {
 public:
  static Either left(Left value) { return Either(std::in_place_index<0>, std::move(value)); }
  static Either right(Right value) { return Either(std::in_place_index<1>, std::move(value)); }

  bool isLeft() const { return sides_.index() == 0; }

  // Null for the side that it does not hold.
  const Left* ifLeft() const { return std::get_if<0>(&sides_); }
  const Right* ifRight() const { return std::get_if<1>(&sides_); }
  Left* ifLeft() { return std::get_if<0>(&sides_); }
  Right* ifRight() { return std::get_if<1>(&sides_); }

  template <class F>
  auto mapLeft(F f) const {
    using Mapped = Either<std::decay_t<std::invoke_result_t<F&, const Left&>>, Right>;
    return isLeft() ? Mapped::left(std::invoke(f, *ifLeft())) : Mapped::right(*ifRight());
  }

  template <class F>
  auto mapRight(F f) const {
    using Mapped = Either<Left, std::decay_t<std::invoke_result_t<F&, const Right&>>>;
    return isLeft() ? Mapped::left(*ifLeft()) : Mapped::right(std::invoke(f, *ifRight()));
  }

  const Left& value() const requires std::same_as<Left, Right> { return isLeft() ? *ifLeft() : *ifRight(); }

  /// Turns one of two results with the same error type into one result.
  auto sequence() const requires std::same_as<typename Left::error_type, typename Right::error_type> {
    using Value = Either<typename Left::value_type, typename Right::value_type>;
    using Outcome = std::expected<Value, typename Left::error_type>;
    const auto lift = [](const auto& result, auto side) {
      return result ? Outcome(side(*result)) : Outcome(std::unexpect, result.error());
    };
    return isLeft() ? lift(*ifLeft(), Value::left) : lift(*ifRight(), Value::right);
  }

  bool operator==(const Either&) const = default;

 private:
  template <class Side, class Value>
  Either(Side side, Value&& value) : sides_(side, std::forward<Value>(value)) {}

  std::variant<Left, Right> sides_;
};

}  // namespace tavoro::foundation
