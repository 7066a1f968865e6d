/*
 * Reads the common parts out of whichever status is held, and makes the key of the file that
 * shares it with the widgets. The accessors choose by the members that a case has, not by its
 * name.
 */
#include "app_core/connection/vpn_connection_status.h"

#include "app_core/storage/group_container.h"
#include "platform/shared_value/file_storage.h"
#include "platform/widgets/widget_center.h"

namespace tavoro::app_core {

std::string_view VPNConnectionStatus::caseName() const {
  return std::visit([](const auto& status) { return status.caseName; }, *this);
}

std::optional<domain::ConnectionSpec> VPNConnectionStatus::spec() const {
  return std::visit(
      [](const auto& status) -> std::optional<domain::ConnectionSpec> {
        // Disconnected has no `spec` and gives null; Resolving has an optional one, which may be
        // null too.
        if constexpr (requires { status.spec; }) return status.spec;
        return std::nullopt;
      },
      *this);
}

std::optional<VPNConnectionActual> VPNConnectionStatus::actual() const {
  return std::visit(
      [](const auto& status) -> std::optional<VPNConnectionActual> {
        // Connecting has `details` as well, but they are a server. Testing for `details` alone
        // would let it in, and the return would not compile.
        if constexpr (requires { status.details->natType; }) return status.details;
        return std::nullopt;
      },
      *this);
}

std::optional<domain::Server> VPNConnectionStatus::server() const {
  if (const auto* connecting = std::get_if<connection_status::Connecting>(this)) return connecting->details;
  const std::optional<VPNConnectionActual> details = actual();
  return details ? std::optional(details->server) : std::nullopt;
}

platform::SharedKey<VPNConnectionStatus> shared_keys::vpnConnectionStatus() {
  auto key =
      platform::fileStorage(mainGroupContainer() / "shared/vpnConnectionStatus.json", VPNConnectionStatus());
  // Only after the write, or a widget could read the old status and keep showing it.
  key.afterSaveAttempt = platform::reloadAllWidgetTimelines;
  return key;
}

}  // namespace tavoro::app_core
