#include "app_core/alerts/connection_alerts.h"

#include <cstdint>

namespace tavoro::app_core {
namespace {

std::string maintenanceTitle(std::optional<bool> forSpecificCountry) {
  if (!forSpecificCountry) return Localizable::serverUnderMaintenance();
  return *forSpecificCountry ? Localizable::allServersInCountryUnderMaintenance()
                             : Localizable::allServersUnderMaintenance();
}

std::vector<AlertAction> disconnectOrClose(const AlertHandler& confirmHandler,
                                           const AlertHandler& cancelHandler) {
  if (!confirmHandler) return {{Localizable::ok(), PrimaryActionType::cancel, cancelHandler}};
  return {{Localizable::disconnect(), PrimaryActionType::destructive, confirmHandler},
          {Localizable::cancel(), PrimaryActionType::cancel, cancelHandler}};
}

std::string retryMessage(std::optional<double> retryAfter) {
  const bool isCountable = retryAfter && *retryAfter >= 0 && *retryAfter < 0x1p63;
  if (!isCountable) return Localizable::vpnauthTooManyCertsDescription();
  const auto seconds = static_cast<std::int64_t>(*retryAfter);
  return Localizable::vpnauthTooManyCertsRetryAfter(seconds / 60 + (seconds % 60 > 0 ? 1 : 0));
}

}  // namespace

MaintenanceAlert::MaintenanceAlert(std::optional<bool> forSpecificCountry)
    : SystemAlert({.title = maintenanceTitle(forSpecificCountry)}),
      type(MaintenanceAlertType::notification) {}

ProtocolNotAvailableForServerAlert::ProtocolNotAvailableForServerAlert(const AlertHandler& confirmHandler,
                                                                       const AlertHandler& cancelHandler)
    : SystemAlert({.title = Localizable::vpnProtocolNotSupportedTitle(),
                   .message = Localizable::vpnProtocolNotSupportedText(),
                   .actions = disconnectOrClose(confirmHandler, cancelHandler)}) {}

LocationNotAvailableAlert::LocationNotAvailableAlert(const Text& profileName,
                                                     const AlertHandler& confirmHandler,
                                                     const AlertHandler& cancelHandler)
    : SystemAlert({.title = profileName ? Localizable::locationNotAvailableForProfileTitle()
                                        : Localizable::locationNotAvailableTitle(),
                   .message = profileName ? Localizable::locationNotAvailableForProfileText(*profileName)
                                          : Localizable::locationNotAvailableText(),
                   .actions = disconnectOrClose(confirmHandler, cancelHandler),
                   .dismiss = cancelHandler}) {}

TooManyCertificateRequestsAlert::TooManyCertificateRequestsAlert(std::optional<double> retryAfter)
    : SystemAlert({.title = Localizable::vpnauthTooManyCertsTitle(), .message = retryMessage(retryAfter)}) {}

}  // namespace tavoro::app_core
