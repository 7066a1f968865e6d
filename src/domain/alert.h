#pragma once

#include <concepts>
#include <optional>
#include <string>

#include "platform/error/error.h"

namespace tavoro::domain {

/// A text that is translated only when it is shown.
struct LocalizedStringResource {
  /// Also the default value.
  std::string key;

  /// From the main bundle's default table.
  std::string text() const;

  bool operator==(const LocalizedStringResource&) const = default;
};

struct Alert {
  /// What is missing is "Error" and "An error occurred."; an empty text stays empty.
  explicit Alert(std::optional<std::string> title = {}, std::optional<std::string> message = {});

  /// The title is the error's failure reason, and the message its description.
  static Alert fromLocalizedError(const Error& error);

  Alert operator()() const { return *this; }
  bool operator==(const Alert&) const = default;

  LocalizedStringResource title;
  LocalizedStringResource message;
};

/// An error that knows how to present itself.
template <class E>
concept AlertConvertibleError = std::convertible_to<E, Error> && requires(const E& error) {
  { error.alert() } -> std::convertible_to<Alert>;
};

}  // namespace tavoro::domain
