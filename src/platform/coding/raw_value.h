#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tavoro::platform {

// An enumeration gets raw values, and with them its JSON form, from a function `rawValues` beside it:
//
//     constexpr auto rawValues(Mode) {
//       return platform::rawTexts<Mode>({{Mode::exclusion, "exclusion"}, {Mode::inclusion, "inclusion"}});
//     }
//     constexpr auto rawValues(Level) { return platform::rawIntegers({Level::off, Level::on}); }

template <class E, class Raw>
struct RawCase {
  E value;
  Raw raw;
};

template <class E, std::size_t N>
constexpr auto rawTexts(const RawCase<E, std::string_view> (&cases)[N]) {
  return std::to_array(cases);
}

/// For cases whose raw values are their own integer values.
template <class E, std::size_t N>
constexpr auto rawIntegers(const E (&values)[N]) {
  std::array<RawCase<E, std::int64_t>, N> cases{};
  for (std::size_t i = 0; i < N; ++i) cases[i] = {values[i], static_cast<std::int64_t>(values[i])};
  return cases;
}

template <class E>
concept RawRepresentable = std::is_enum_v<E> && requires(E value) {
  rawValues(value);
};

template <RawRepresentable E>
inline constexpr auto rawCases = rawValues(E{});

/// `std::string_view` or `std::int64_t`.
template <RawRepresentable E>
using RawValue = decltype(rawCases<E>[0].raw);

template <RawRepresentable E>
constexpr RawValue<E> rawValue(E value) {
  for (const auto& entry : rawCases<E>) {
    if (entry.value == value) return entry.raw;
  }
  return {};
}

/// The case with exactly this raw value.
template <RawRepresentable E>
constexpr std::optional<E> fromRawValue(RawValue<E> raw) {
  for (const auto& entry : rawCases<E>) {
    if (entry.raw == raw) return entry.value;
  }
  return std::nullopt;
}

/// In the order of the table.
template <RawRepresentable E>
constexpr auto allCases() {
  std::array<E, rawCases<E>.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = rawCases<E>[i].value;
  return values;
}

}  // namespace tavoro::platform

namespace tavoro {
using platform::allCases;
using platform::fromRawValue;
using platform::rawValue;
}  // namespace tavoro
