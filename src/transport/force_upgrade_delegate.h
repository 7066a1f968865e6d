#pragma once

#include <string>

namespace tavoro::transport {

/// Implemented by the application, to tell the user that this version is no longer served.
class ForceUpgradeDelegate {
 public:
  virtual ~ForceUpgradeDelegate() = default;
  virtual void showForcedUpgrade(const std::string& message) = 0;
};

}  // namespace tavoro::transport
