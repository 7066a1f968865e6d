#pragma once

#include <string>
#include <vector>

#include "platform/error/error.h"

namespace tavoro::platform {

/// Why JSON could not be read. It never quotes a value, which may be a secret.
struct DecodingError {
  enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

  Kind kind = Kind::dataCorrupted;
  /// Keys and array indices from the top down to the value; for `keyNotFound`, to the object that lacks it.
  std::vector<std::string> codingPath;
  std::string debugDescription;
  /// The type that was expected, for `typeMismatch` and `valueNotFound`.
  std::string type;
  /// The missing key, for `keyNotFound`.
  std::string key;

  bool operator==(const DecodingError&) const = default;
};

Error toError(const DecodingError& error);

}  // namespace tavoro::platform
