/*
 * Starts `xdg-open` with the link as its single argument, without a shell, so that characters such
 * as "&" in the link need no quoting.
 */
#include "platform/applications/open_url.h"

#include <array>
#include <cerrno>

#include "platform/glib/handles.h"

namespace tavoro::platform {

void openURL(const URL& url) {
  if (url.scheme().empty()) throw Error::posix(EINVAL, "Opening a link without a scheme");
  std::string program = "xdg-open";
  std::string argument = url.absoluteString();
  // The list must end in null, and its pointers are into the two local strings, which outlive the
  // call.
  std::array<char*, 3> arguments{program.data(), argument.data(), nullptr};
  glib::ErrorSlot error;
  g_spawn_async(nullptr, arguments.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                error.out());
  error.check("Opening a link");
}

}  // namespace tavoro::platform
