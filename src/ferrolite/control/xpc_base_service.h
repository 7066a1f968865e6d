#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ferrolite/control/provider_communication.h"
#include "platform/xpc/listener.h"

namespace tavoro::ferrolite {

/// An XPC service for programs that are signed as this one is, and for one at a time: each new client
/// replaces the last. Its methods are placeholders for a subclass to override. Owned by a `shared_ptr`.
class XPCBaseService : public ProviderCommunication, public std::enable_shared_from_this<XPCBaseService> {
 public:
  /// Called on any thread.
  using Log = std::function<void(std::string_view text)>;

  XPCBaseService(std::string machServiceName, Log log);
  ~XPCBaseService() override;

  /// Listens until the service is destroyed. Throws `XPCError::serviceInUse` when another process does.
  void startListener();

  Task<std::optional<platform::Data>> getLogs() override;
  Task<bool> setCredentials(std::string username, std::string password) override;
  Task<bool> setConfigData(platform::Data data) override;
  Task<std::optional<std::string>> getInterfaceName() override;

 protected:
  const Log log_;

 private:
  bool shouldAcceptNewConnection(const platform::XPCPeer& peer) const;
  void replaceCurrentConnection(platform::XPCPeer peer);
  void logPlaceholder(std::string_view method) const;

  const std::string machServiceName_;
  // Touched only by the listener's delegate, which takes one client at a time. No connection's handler clears
  // it: invalidating a connection that has ended does nothing.
  std::optional<platform::TaskHandle> currentConnection_;
  std::optional<platform::XPCListener> listener_;
};

}  // namespace tavoro::ferrolite
