/*
 * Gives the address of each site, taken from the main bundle's Info.plist or else from a built-in
 * table. The enumerator's number is the index into that table, so both must keep the same order.
 */
#include "strings/web_site.h"

#include <utility>

#include "platform/bundle/bundle.h"

namespace tavoro::strings {
namespace {

/// In the order of `WebSite`.
constexpr struct {
  const char* key;
  const char* defaultAddress;
} settings[] = {
    {"ProductSiteURL", "https://tavorovpn.example"},
    {"AccountSiteURL", "https://account.tavorovpn.example"},
    {"SecondarySiteURL", "http://news.tavoro.example"},
    {"MakerSiteURL", "https://tavoro.example"},
};

}  // namespace

std::string address(WebSite site) {
  const char* key = settings[std::to_underlying(site)].key;
  std::string text = platform::Bundle::main().infoString(key).value_or(defaultAddress(site));
  if (text.ends_with('/')) text.pop_back();
  return text;
}

std::string defaultAddress(WebSite site) {
  return settings[std::to_underlying(site)].defaultAddress;
}

}  // namespace tavoro::strings
