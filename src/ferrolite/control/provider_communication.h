#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/task.h"
#include "platform/xpc/connection.h"
#include "platform/xpc/message.h"

namespace tavoro::ferrolite {

/// What the client's extensions offer over XPC. They call nothing on their clients in return.
class ProviderCommunication {
 public:
  struct Selector {
    static constexpr std::string_view getLogs = "getLogs:";
    static constexpr std::string_view setCredentials =
        "setCredentialsWithUsername:password:completionHandler:";
    static constexpr std::string_view setConfigData = "setConfigData:completionHandler:";
    static constexpr std::string_view getInterfaceName = "getInterfaceName:";
  };

  virtual ~ProviderCommunication() = default;

  /// The log's text, in UTF-8.
  virtual Task<std::optional<platform::Data>> getLogs() = 0;
  virtual Task<bool> setCredentials(std::string username, std::string password) = 0;
  virtual Task<bool> setConfigData(platform::Data data) = 0;
  virtual Task<std::optional<std::string>> getInterfaceName() = 0;

  /// Calls the method that `request` names. No value when no method takes such a request.
  Task<std::optional<platform::XPCValue>> answer(platform::XPCMessage request);
};

/// The service at the other end of a connection, which must outlive it. Each call throws what the connection
/// does, and `XPCError::unsupportedMethod` for a result of the wrong type.
class ProviderCommunicationProxy final : public ProviderCommunication {
 public:
  explicit ProviderCommunicationProxy(platform::XPCConnection& connection) : connection_(connection) {}

  Task<std::optional<platform::Data>> getLogs() override;
  Task<bool> setCredentials(std::string username, std::string password) override;
  Task<bool> setConfigData(platform::Data data) override;
  Task<std::optional<std::string>> getInterfaceName() override;

 private:
  platform::XPCConnection& connection_;
};

}  // namespace tavoro::ferrolite
