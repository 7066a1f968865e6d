/*
 * Defines the vocabulary in which views ask for colours and flag images: a context says where a
 * colour is used, and a style is a set of roles stored as bits in one integer. The rawValues()
 * overloads tie enumerators to their texts, and the hash lets a style serve as a key in unordered
 * containers.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/option_set.h"
#include "platform/coding/raw_value.h"

namespace tavoro::theme {

// The underscore is needed because auto is a keyword.
enum class ColorScheme { light, dark, auto_ };

// A view never names a colour: it says where the colour is used and what the element is or does.
namespace AppTheme {

enum class Context { background, border, field, text, icon };

// The unnamed parameter serves to pick the overload by type; its value is not read.
constexpr auto rawValues(Context) {
  using enum Context;
  return platform::rawTexts<Context>(
      {{background, "background"}, {border, "border"}, {field, "field"}, {text, "text"}, {icon, "icon"}});
}

/// A set of roles. `normal` is a role of its own, not the empty set.
struct Style : foundation::OptionSet<Style> {
  // Declared here and defined below, since Style is still incomplete at this point and no constant
  // of that type can be initialised yet.
  static const Style normal, hint, weak, strong, inverted, disabled, transparent, primary, dropdown, vpnGreen,
      interactive, success, cancel, danger, warning, active, hovered, info, selected, link;

  std::string debugDescription() const;
};

// Each role needs a bit position of its own, because contains() could not tell apart two roles
// that share one.
inline constexpr Style Style::normal = Style::fromBitPosition(0);
inline constexpr Style Style::hint = Style::fromBitPosition(1);
inline constexpr Style Style::weak = Style::fromBitPosition(2);
inline constexpr Style Style::strong = Style::fromBitPosition(3);
inline constexpr Style Style::inverted = Style::fromBitPosition(4);
inline constexpr Style Style::disabled = Style::fromBitPosition(5);
inline constexpr Style Style::transparent = Style::fromBitPosition(6);
inline constexpr Style Style::primary = Style::fromBitPosition(7);
inline constexpr Style Style::dropdown = Style::fromBitPosition(8);
inline constexpr Style Style::vpnGreen = Style::fromBitPosition(9);
inline constexpr Style Style::interactive = Style::fromBitPosition(10);
inline constexpr Style Style::success = Style::fromBitPosition(11);
inline constexpr Style Style::cancel = Style::fromBitPosition(12);
inline constexpr Style Style::danger = Style::fromBitPosition(13);
inline constexpr Style Style::warning = Style::fromBitPosition(14);
inline constexpr Style Style::active = Style::fromBitPosition(15);
inline constexpr Style Style::hovered = Style::fromBitPosition(16);
inline constexpr Style Style::info = Style::fromBitPosition(17);
inline constexpr Style Style::selected = Style::fromBitPosition(18);
// Two roles at once, bits 10 and 1, so a style contains link when it has both interactive and
// hint.
inline constexpr Style Style::link = interactive + hint;

enum class FlagStyle { plain, large };

// These texts end up in the names that imageName() builds, so changing one means renaming the
// images.
constexpr auto rawValues(FlagStyle) {
  return platform::rawTexts<FlagStyle>({{FlagStyle::plain, "plain"}, {FlagStyle::large, "large"}});
}

/// "CH" and `large` give "ch-large".
std::string imageName(FlagStyle style, std::string_view countryCode);

}  // namespace AppTheme
}  // namespace tavoro::theme

template <>
struct std::hash<tavoro::theme::AppTheme::Style> {
  // The raw value is the whole state of a style, so equal sets hash alike.
  std::size_t operator()(tavoro::theme::AppTheme::Style style) const noexcept { return style.rawValue; }
};
