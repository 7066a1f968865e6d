#pragma once

#include "platform/url/url.h"

namespace tavoro::platform {

/// Hands `url` to the user's application for its scheme, through `xdg-open`, and does not wait for it. Throws
/// `Error` when that does not start, or when `url` has no scheme and could pass for a file or an option.
void openURL(const URL& url);

}  // namespace tavoro::platform
