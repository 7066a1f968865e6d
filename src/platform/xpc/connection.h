#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/runtime/task.h"
#include "platform/xpc/message.h"

namespace tavoro::platform {

class XPCChannel;

struct XPCConnectionHandlers {
  /// The connection has ended for good. Called once.
  std::function<void()> invalidated = [] {};
  /// An exchange broke off, or the other side sent what is no message. The invalidation follows.
  std::function<void()> interrupted = [] {};
};

/// A client's connection to a service, made by its first call and invalidated by its first failure or by its
/// destruction. For one task at a time, in which the handlers run.
class XPCConnection {
 public:
  explicit XPCConnection(std::string_view machServiceName, XPCConnectionHandlers handlers = {});
  ~XPCConnection();

  /// The service's result. Throws `XPCError`, the system's error when nothing serves the name, and
  /// `CancellationError`. It has no time limit.
  Task<XPCValue> call(XPCMessage request);

 private:
  Task<XPCMessage> exchange(XPCMessage request);
  void invalidate();

  const std::filesystem::path socketPath_;
  const XPCConnectionHandlers handlers_;
  std::unique_ptr<XPCChannel> channel_;  // null once invalidated
  bool isConnected_ = false;
};

}  // namespace tavoro::platform
