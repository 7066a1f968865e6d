#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/coding/raw_value.h"

/// Declares a label enumeration whose raw values, the texts on the wire, are the names of its cases.
#define TAVORO_LABEL_ENUM(Name, ...)                                                         \
  enum class Name { __VA_ARGS__ };                                                           \
  constexpr auto rawValues(Name) {                                                           \
    constexpr std::string_view names = #__VA_ARGS__;                                         \
    return ::tavoro::telemetry::casesNamed<Name, std::ranges::count(names, ',') + 1>(names); \
  }

namespace tavoro::telemetry {

/// The raw values of an enumeration with the cases "a, b, c".
template <class E, std::size_t Count>
constexpr auto casesNamed(std::string_view names) {
  std::array<platform::RawCase<E, std::string_view>, Count> cases{};
  for (std::size_t i = 0; i < Count; ++i) {
    names.remove_prefix(names.find_first_not_of(", "));
    cases[i] = {static_cast<E>(i), names.substr(0, names.find(','))};
    names.remove_prefix(cases[i].raw.size());
  }
  return cases;
}

}  // namespace tavoro::telemetry
