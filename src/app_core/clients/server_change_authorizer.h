#pragma once

#include <functional>
#include <variant>

#include "app_core/clients/dependency_client.h"
#include "platform/runtime/time.h"

namespace tavoro::app_core {

/// Whether the user's plan allows a change of server now. The rule is the application's, which registers the
/// live value.
struct ServerChangeAuthorizer : DependencyClient<ServerChangeAuthorizer> {
  struct Unavailable {
    platform::Date until;
    /// Of the whole waiting period, in seconds.
    double duration;
    /// Whether the allowed changes are used up.
    bool exhaustedSkips;

    bool operator==(const Unavailable&) const = default;
  };
  struct Available {
    bool operator==(const Available&) const = default;
  };
  using ServerChangeAvailability = std::variant<Unavailable, Available>;

  std::function<ServerChangeAvailability()> serverChangeAvailability;
  std::function<void(platform::Date)> registerServerChangeAtDate;

  void registerServerChange(platform::Date connectedAt) const { registerServerChangeAtDate(connectedAt); }

  /// These allow a change always, never, and in an hour. None of them records anything.
  static ServerChangeAuthorizer availableValue();
  static ServerChangeAuthorizer testValue();
  static ServerChangeAuthorizer previewValue();
};

}  // namespace tavoro::app_core
