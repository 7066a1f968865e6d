#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavoro::platform {

struct UUID {
  /// A new version 4 identifier.
  static UUID random();

  /// Reads the hyphenated form, in either case.
  static std::optional<UUID> parse(std::string_view text);

  /// 36 characters, upper case, with hyphens.
  std::string uuidString() const;

  auto operator<=>(const UUID&) const = default;

  std::array<std::uint8_t, 16> bytes{};
};

}  // namespace tavoro::platform

template <>
struct std::hash<tavoro::platform::UUID> {
  std::size_t operator()(const tavoro::platform::UUID& id) const noexcept {
    return std::hash<std::string_view>()({reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size()});
  }
};
