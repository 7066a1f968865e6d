#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_core/alerts/system_alert.h"

// Only the presenter looks inside an image, so only it links Qt.
class QImage;

namespace tavoro::app_core {

/// The servers before and after a reconnection that a change of plan forced.
struct ReconnectInfo {
  struct Server {
    std::string name;
    std::shared_ptr<const QImage> image;
  };

  Server fromServer;
  Server toServer;
};

/// An alert about what the account's plan allows.
class UserAccountUpdateAlert : public SystemAlert {
 public:
  using SystemAlert::setIsError;

  /// Whether the plan's features are shown with it.
  bool displayFeatures = false;
  std::optional<ReconnectInfo> reconnectInfo;

 protected:
  /// Its buttons are `offer` and "No thanks".
  UserAccountUpdateAlert(std::string title, std::string message, std::string offer,
                         std::optional<ReconnectInfo> info);
};

}  // namespace tavoro::app_core
