/*
 * Declares the styled text builder and a way to join a range of values with a separator. The
 * generic `joined` works for a type that has a three-argument `joined` of its own, as attributed
 * strings do here.
 */
#pragma once

#include <QStringList>
#include <concepts>
#include <optional>
#include <ranges>

#include "platform/ui/attributed_string.h"

namespace tavoro::foundation {

/// `text` in the system font, with the first occurrence of each of `boldStrings` in bold.
platform::AttributedString attributedString(const QString& text, double size,
                                            const platform::DynamicColor& color,
                                            const QStringList& boldStrings = {},
                                            Qt::Alignment alignment = Qt::AlignLeading);

// Mind the order of the arguments: the separator `with` comes last but lands in the middle.
inline platform::AttributedString joined(const platform::AttributedString& text,
                                         const platform::AttributedString& to,
                                         const platform::AttributedString& with) {
  return text + with + to;
}

template <class T>
concept Joinable = requires(const T& value) {
  { joined(value, value, value) } -> std::convertible_to<T>;
};

/// Nothing when there are no `values`.
template <std::ranges::input_range Values, Joinable T>
std::optional<T> joined(const Values& values, const T& separator) {
  std::optional<T> result;
  // The first value is taken as it is, so no separator leads or trails: a, b and c become "a", "a,
  // b" and "a, b, c" when the separator is ", ".
  for (const T& value : values) result = result ? joined(*result, value, separator) : value;
  return result;
}

}  // namespace tavoro::foundation
