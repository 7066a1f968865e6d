/*
 * Turns a link into the address of a web page. A constant table gives each link a site and a path,
 * and the site's address is looked up when the text is built. Lookups by link index the table
 * directly, while the way back from an address searches it. For opening, the referrer query is
 * added and the text parsed, with a fallback to the maker's home page if that fails.
 */
#include "domain/vpn_link.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "platform/error/runtime_issue.h"
#include "strings/web_site.h"

namespace tavoro::domain {
namespace {

using platform::URL;
using strings::WebSite;

struct Page {
  VPNLink link;
  WebSite site;
  std::string_view path;
};

using enum WebSite;
// The position of a row is the numeric value of its link, because pageOf indexes with it. Add a
// new link at the same place here as in the enum.
constexpr Page pages[] = {
    {VPNLink::signUp, account, "/signup"},
    {VPNLink::accountDashboard, account, "/dashboard"},
    {VPNLink::learnMore, product, "/support/bastion-vpn"},
    {VPNLink::killSwitchSupport, product, "/support/what-is-kill-switch"},
    {VPNLink::portForwardingSupport, product, "/support/port-forwarding"},
    {VPNLink::blockwellSupport, product, "/support/blockwell"},
    {VPNLink::support, product, "/support"},
    {VPNLink::supportForm, product, "/support-form"},
    {VPNLink::contact, product, "/support/contact"},
    {VPNLink::supportCommonIssues, product, "/support/common-issues"},
    {VPNLink::resetPassword, account, "/reset-password"},
    {VPNLink::forgotUsername, account, "/forgot-username"},
    {VPNLink::termsAndConditions, product, "/terms-and-conditions"},
    {VPNLink::privacyPolicy, product, "/privacy-policy"},
    {VPNLink::unsecureWiFi, product, "/blog/wifi"},
    {VPNLink::alternativeRouting, secondary, "/blog/alternative-routing"},
    {VPNLink::vpnPacer, product, "/support/how-to-use-vpn-pacer"},
    {VPNLink::assignVPNConnections, product, "/support/enable-vpn-connection"},
    {VPNLink::moderateNAT, product, "/support/moderate-nat"},
    {VPNLink::safeMode, product, "/support/non-standard-ports"},
    {VPNLink::loginProblems, product, "/support/login-problems"},
    {VPNLink::systemExtensionsInstallationHelpMacOS15, product, "/support/system-extensions?ref=mac#macos15"},
    {VPNLink::systemExtensionsInstallationHelp, product, "/support/system-extensions?ref=mac"},
    {VPNLink::orrery, product, "/support/custom-dns#ios-and-ipados"},
    {VPNLink::orreryMacOS, product, "/support/custom-dns#macos"},
    {VPNLink::learnMoreSmartRouting, product, "/support/smart-routing"},
    {VPNLink::learnMoreStreaming, product, "/support/streaming-guide"},
    {VPNLink::learnMoreP2p, product, "/support/p2p"},
    {VPNLink::learnMoreTor, product, "/support/tor-vpn"},
    {VPNLink::learnMoreLoads, product, "/support/server-load"},
    {VPNLink::learnMoreTelemetry, product, "/support/share-usage-statistics"},
    {VPNLink::learnMoreFerrolite, product, "/support/tavorovpn-split-tunneling"},
    {VPNLink::ping, account, "/api/tests/ping"},
    {VPNLink::protocolDeprecations, product, "/blog/removed-protocols"},
    {VPNLink::ikev2Deprecation, product, "/support/ikev2"},
    {VPNLink::dedicatedIps, product, "/support/dedicated-ips"},
    {VPNLink::t2ChipKnowledgeBase, product, "/support/t2-chip"},
    {VPNLink::fido, maker, "/support/two-factor"},
};

constexpr const Page& pageOf(VPNLink link) {
  return pages[std::to_underlying(link)];
}

// The first half rejects a row that is missing, doubled or out of order, since its link would then
// lead to another row. The second half makes the row of fido the last one, so a link declared
// after fido has to replace it in this check.
static_assert(std::ranges::all_of(pages, [](const Page& page) { return &pageOf(page.link) == &page; }) &&
                  &pageOf(VPNLink::fido) + 1 == std::end(pages),
              "One page for each link, in their order");

// A text can parse as a URL and still have no host, for example a bare path when the site's
// address is empty. That counts as no web page.
std::optional<URL> webURL(std::string_view text) {
  const auto url = URL::parse(text);
  return url && !url->host().empty() ? url : std::nullopt;
}

}  // namespace

std::vector<VPNLink> allVPNLinks() {
  std::vector<VPNLink> links;
  for (const Page& page : pages) links.push_back(page.link);
  return links;
}

std::string rawValue(VPNLink link) {
  return address(pageOf(link).site).append(pageOf(link).path);
}

// Compares with the address as rawValue builds it, without the added referrer. An address from
// urlString is therefore found only when the table's path already has the query, as for
// systemExtensionsInstallationHelp.
std::optional<VPNLink> vpnLinkFromRawValue(std::string_view address) {
  for (const Page& page : pages) {
    if (rawValue(page.link) == address) return page.link;
  }
  return std::nullopt;
}

std::string urlString(VPNLink link) {
  constexpr std::string_view referrer = "?ref=mac";
  std::string text = rawValue(link);
  // The query has to stand before the fragment, or it would be read as part of it:
  // "/support/custom-dns#macos" becomes "/support/custom-dns?ref=mac#macos". Without a '#', find
  // returns npos and min turns that into the end of the text. Paths that already carry the
  // referrer stay as they are.
  if (!text.contains(referrer)) text.insert(std::min(text.find('#'), text.size()), referrer);
  return text;
}

URL url(VPNLink link) {
  if (auto page = webURL(urlString(link))) return *page;
  platform::reportIssue(fmt::format("URL {} is not a valid URL string!", rawValue(link)));
  // The argument of value_or is evaluated even when the configured address is valid, so the
  // default address of the maker must always parse and have a host.
  return webURL(address(maker)).value_or(*webURL(defaultAddress(maker)));
}

}  // namespace tavoro::domain
