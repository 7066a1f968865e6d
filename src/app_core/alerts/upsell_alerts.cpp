/*
 * Implements the fallback for an upsell without a source, and the cooldown prompt's button.
 */
#include "app_core/alerts/upsell_alerts.h"

#include <algorithm>

#include "app_core/log.h"

namespace tavoro::app_core {

std::optional<UpsellModalSource> UpsellAlert::modalSource() const {
  // Reached when a subclass lacks the override, which the compiler does not catch because the
  // method is not pure virtual.
  log.assertionFailure("Not implemented");
  return std::nullopt;
}

ConnectionCooldownAlert::ConnectionCooldownAlert(platform::Date until, double duration, bool longSkip,
                                                 AlertHandler reconnectClosure)
    : until(until), duration(duration), longSkip(longSkip) {
  // `UpsellFrom` takes no `Content`, so the inherited `actions` is filled afterwards.
  actions = {confirmative("Reconnect", std::move(reconnectClosure))};
}

void ConnectionCooldownAlert::continueAction() {
  const auto action = std::ranges::find(actions, PrimaryActionType::confirmative, &AlertAction::style);
  // A copy, since the handler may replace the buttons.
  if (const AlertHandler handler = action != actions.end() ? action->handler : nullptr) handler();
}

}  // namespace tavoro::app_core
