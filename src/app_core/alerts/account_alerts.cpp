#include "app_core/alerts/account_alerts.h"

#include "app_core/clients/link_opener.h"
#include "domain/tier.h"
#include "foundation/os_version.h"

namespace tavoro::app_core {
namespace {

std::string deviceLimitMessage(std::int64_t accountTier) {
  constexpr int devicesOfPlusPlan = 10;
  if (accountTier != domain::freeTier) return Localizable::maximumDeviceReachedDescription();
  return Localizable::maximumDevicePlanLimitPart1(Localizable::tierPlus()) +
         Localizable::maximumDevicePlanLimitPart2(devicesOfPlusPlan);
}

AlertHandler openingAccountPage(const std::optional<platform::URL>& url) {
  return [url] {
    const LinkOpener linkOpener = platform::dependency<LinkOpener>();
    url ? linkOpener.open(*url) : linkOpener.open(domain::VPNLink::accountDashboard);
  };
}

}  // namespace

UserAccountUpdateAlert::UserAccountUpdateAlert(std::string title, std::string message, std::string offer,
                                               std::optional<ReconnectInfo> info)
    : SystemAlert({.title = std::move(title),
                   .message = std::move(message),
                   .actions = {confirmative(std::move(offer)), cancel(Localizable::noThanks())},
                   .isError = false}),
      reconnectInfo(std::move(info)) {}

UpgradeUnavailableAlert::UpgradeUnavailableAlert(const Text& message,
                                                 const std::optional<platform::URL>& accountDashboardURL)
    : SystemAlert({.title = Localizable::upgradeUnavailableTitle(),
                   .message = message.value_or(Localizable::upgradeUnavailableBody()),
                   .actions = {confirmative(Localizable::account(), openingAccountPage(accountDashboardURL)),
                               cancel(Localizable::cancel())}}) {}

MaxSessionsAlert::MaxSessionsAlert(std::int64_t accountTier)
    : UserAccountUpdateAlert(Localizable::maximumDeviceTitle(), deviceLimitMessage(accountTier),
                             Localizable::upgrade(), std::nullopt),
      accountTier(accountTier) {}

UpgradeOperatingSystemAlert::UpgradeOperatingSystemAlert(
    platform::OperatingSystemVersion minimumOSVersionRequired)
    : SystemAlert({.title = Localizable::operatingSystemOutOfDateAlertTitle(),
                   .message = Localizable::operatingSystemOutOfDateAlertDescription(
                       "macOS", foundation::osString(minimumOSVersionRequired)),
                   .actions = {confirmative(Localizable::gotIt())},
                   .isError = false}) {}

}  // namespace tavoro::app_core
