#pragma once

#include <string>

#include "platform/error/error.h"

namespace tavoro::foundation {

/// An error that is nothing but its message.
struct GenericError {
  std::string message;

  bool operator==(const GenericError&) const = default;
};

inline Error toError(const GenericError& error) {
  return {"GenericError", 1, error.message};
}

}  // namespace tavoro::foundation
