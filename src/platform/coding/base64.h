#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/data.h"

namespace tavoro::platform {

/// The standard alphabet, padded, on one line.
std::string encodeBase64(const Data& data);

/// Accepts only the form that `encodeBase64` writes: no blanks, no missing padding.
std::optional<Data> decodeBase64(std::string_view text);

}  // namespace tavoro::platform
