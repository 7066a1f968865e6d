#pragma once

#include <array>
#include <utility>
#include <variant>
#include <vector>

#include "app_core/alerts/system_alert.h"

namespace tavoro::app_core {

/// Asks the presenter to guide the user through allowing the system extensions.
struct SystemExtensionTourAlert : SystemAlert {
  enum class Feature { wireguard, splitTunneling };
  static constexpr std::array allFeatures{Feature::wireguard, Feature::splitTunneling};

  struct InAppPrompt {
    /// The features to enable.
    std::vector<Feature> features;
  };
  struct FirstAppLaunch {};
  using Origin = std::variant<InAppPrompt, FirstAppLaunch>;

  SystemExtensionTourAlert(Origin origin, const AlertHandler& cancelHandler)
      : SystemAlert({.isError = false, .dismiss = cancelHandler}),
        cancelHandler(cancelHandler),
        origin(std::move(origin)) {}

  AlertHandler cancelHandler;
  const Origin origin;
};

}  // namespace tavoro::app_core
