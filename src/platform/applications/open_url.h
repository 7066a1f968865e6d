#pragma once

#include <string>

namespace tavoro::platform {

/// Whether `text` is a well-formed URL with a scheme, and so neither a file name nor an option.
bool isAbsoluteURL(const std::string& text);

/// Hands `url` to the user's application for its scheme, through `xdg-open`, and does not wait for it. Throws
/// `Error` when it is not an absolute URL or `xdg-open` does not start.
void openURL(const std::string& url);

}  // namespace tavoro::platform
