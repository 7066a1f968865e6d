/*
 * Stores an alert's content and makes the buttons that its subclasses ask for. The helpers each
 * fix one button style and take ownership of the handler passed in.
 */
#include "app_core/alerts/system_alert.h"

#include "domain/app_event.h"
#include "domain/user_initiated_vpn_change.h"
#include "strings/localizable.h"

namespace tavoro::app_core {

SystemAlert::SystemAlert(Content content)
    : actions(std::move(content.actions)),
      dismiss(std::move(content.dismiss)),
      title_(std::move(content.title)),
      message_(std::move(content.message)),
      isError_(content.isError) {}

AlertAction SystemAlert::confirmative(std::string title, AlertHandler handler) {
  return {std::move(title), PrimaryActionType::confirmative, std::move(handler)};
}

AlertAction SystemAlert::destructive(std::string title, AlertHandler handler) {
  return {std::move(title), PrimaryActionType::destructive, std::move(handler)};
}

AlertAction SystemAlert::cancel(std::string title, AlertHandler handler) {
  return {std::move(title), PrimaryActionType::cancel, std::move(handler)};
}

std::vector<AlertAction> SystemAlert::continueOrCancel(AlertHandler confirmHandler,
                                                       AlertHandler cancelHandler) {
  return {confirmative(Localizable::continue_(), std::move(confirmHandler)),
          cancel(Localizable::cancel(), std::move(cancelHandler))};
}

AlertHandler SystemAlert::reconnecting(AlertHandler handler) {
  // The closure owns the handler, so it stays valid for as long as the button does. Nothing is
  // posted until the closure is called.
  return [handler = std::move(handler)] {
    using Change = domain::UserInitiatedVPNChange;
    post(domain::AppEvent::userInitiatedVPNChange, Change{Change::SettingsChange{}});
    // The closure itself is never null, even around a null handler, so this check is what prevents
    // `std::bad_function_call`. The event is posted either way.
    if (handler) handler();
  };
}

}  // namespace tavoro::app_core
