#pragma once

#include <string_view>

namespace tavoro::platform {

/// Stops the process with `message` on standard error. For a broken installation or a programming error.
[[noreturn]] void fatalError(std::string_view message);

}  // namespace tavoro::platform
