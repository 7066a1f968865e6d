#include "platform/applications/open_url.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/glib/handles.h"

namespace tavoro::platform {

bool isAbsoluteURL(const std::string& text) {
  const auto isBlankOrControl = [](unsigned char character) { return character <= ' ' || character == 0x7f; };
  return std::ranges::none_of(text, isBlankOrControl) &&
         g_uri_is_valid(text.c_str(), G_URI_FLAGS_ENCODED, nullptr) != FALSE;
}

void openURL(const std::string& url) {
  if (!isAbsoluteURL(url)) throw Error::posix(EINVAL, "Opening a link");
  std::string program = "xdg-open";
  std::string argument = url;
  std::array<char*, 3> arguments{program.data(), argument.data(), nullptr};
  glib::ErrorSlot error;
  g_spawn_async(nullptr, arguments.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                error.out());
  error.check("Opening a link");
}

}  // namespace tavoro::platform
