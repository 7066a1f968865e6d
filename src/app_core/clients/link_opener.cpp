/*
 * Turns a VPN link or a text into a URL and hands it to the function that the opener was built
 * with; a text that does not parse is reported and opens nothing.
 */
#include "app_core/clients/link_opener.h"

#include "app_core/log.h"
#include "platform/applications/open_url.h"

namespace tavoro::app_core {

void LinkOpener::open(domain::VPNLink link) const {
  open(url(link));
}

void LinkOpener::open(std::string_view text) const {
  if (const std::optional<platform::URL> url = platform::URL::parse(text)) {
    open(*url);
  } else {
    log.assertionFailure("Invalid url: {}", text);
  }
}

LinkOpener LinkOpener::builtInValue() {
  return LinkOpener([](const platform::URL& url) {
    try {
      platform::openURL(url);
    } catch (const Error& error) {
      log.error("{}", error.localizedDescription());
    }
  });
}

}  // namespace tavoro::app_core
