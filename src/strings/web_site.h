#pragma once

#include <string>

namespace tavoro::strings {

/// The web sites that texts name and links lead to.
enum class WebSite { product, account, secondary, maker };

/// The site's scheme and host, without a final slash. The main bundle's Info.plist sets them under
/// "ProductSiteURL", "AccountSiteURL", "SecondarySiteURL" and "MakerSiteURL".
std::string address(WebSite site);

/// The address of a site that the Info.plist does not set.
std::string defaultAddress(WebSite site);

}  // namespace tavoro::strings
