#pragma once

#include <optional>

#include "platform/coding/coding.h"

namespace tavoro::foundation {

/// An optional field that is written as "n/a" when it is empty, instead of being left out. It can't be read.
template <class T>
struct NAEncodable {
  std::optional<T> wrappedValue;

  void encode(const platform::Encoder& encoder) const {
    if (wrappedValue) return encoder.encode(*wrappedValue);
    encoder.setString("n/a");
  }
};

}  // namespace tavoro::foundation
