#pragma once

#include <string>
#include <string_view>

#include "platform/coding/decoder.h"

namespace tavoro::foundation {

/// Turns a key of the service's answers into a member name: "AccessToken" gives "accessToken" and "2FA" gives
/// "_2FA", while "UID", with more than one leading capital, stays.
std::string decapitaliseFirstLetter(std::string_view key);

/// The decoder with that key strategy. It reads `Data` as an array of byte values.
const platform::JSONDecoder& decapitalisingFirstLetter();

}  // namespace tavoro::foundation
