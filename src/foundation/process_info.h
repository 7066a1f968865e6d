#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavoro::foundation {

/// The value in the first launch argument of the form "<key>=<value>"; nothing when that is empty.
std::optional<std::string> firstArgumentValue(std::string_view key);

/// Whether this is a test distribution: one whose main bundle holds the store receipt "sandboxReceipt".
bool isTestflight();

}  // namespace tavoro::foundation
