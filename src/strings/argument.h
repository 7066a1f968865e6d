#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/core.h>

namespace tavoro::strings {

/// An argument that is shown by its description: a text, a number, or anything with a `description()`.
class Value {
 public:
  template <class T>
  Value(const T& value) {
    if constexpr (requires { value.description(); }) {
      description_ = value.description();
    } else {
      description_ = fmt::format("{}", value);
    }
  }

  std::string_view description() const { return description_; }

 private:
  std::string description_;
};

/// What fills a placeholder: the description of a value, or a count.
using Argument = std::variant<std::string_view, std::int64_t>;

}  // namespace tavoro::strings
