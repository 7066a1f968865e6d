#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/runtime/task.h"
#include "platform/system/file_descriptor.h"
#include "platform/xpc/peer.h"

namespace tavoro::platform {

/// Holds a service's name for its lifetime. Any user can connect: the delegate decides who is served.
class XPCListener {
 public:
  /// Called for one new client at a time on a background queue, where it may block. A call may still be
  /// running when the listener has been destroyed.
  using Delegate = std::function<void(XPCPeer peer)>;

  /// Takes the place of a listener that was killed. Throws `XPCError::serviceInUse`, touching nothing, while
  /// another one lives.
  XPCListener(std::string_view machServiceName, Delegate delegate);
  ~XPCListener();

 private:
  const std::filesystem::path socketPath_;
  const FileDescriptor claim_;
  const TaskHandle accepting_;
};

}  // namespace tavoro::platform
