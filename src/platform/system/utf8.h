#pragma once

#include <string>
#include <string_view>

namespace tavoro::platform {

bool isValidUTF8(std::string_view bytes);

/// The same text, with U+FFFD for each byte that is no part of a valid sequence.
std::string replacingInvalidUTF8(std::string_view bytes);

}  // namespace tavoro::platform
