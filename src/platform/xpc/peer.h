#pragma once

#include <functional>
#include <optional>

#include <sys/types.h>

#include "platform/runtime/task.h"
#include "platform/system/file_descriptor.h"
#include "platform/xpc/connection.h"
#include "platform/xpc/message.h"

namespace tavoro::platform {

/// Answers one request; gives no value for a method that it does not have. It runs on a background queue of
/// its connection's own, so it may block.
using XPCExportedObject = std::function<Task<std::optional<XPCValue>>(XPCMessage request)>;

/// A client that has just connected, as the kernel knows it. Dropping it refuses the client, unread.
class XPCPeer {
 public:
  explicit XPCPeer(FileDescriptor socket);

  pid_t processIdentifier() const { return processIdentifier_; }

  /// The very file that the process runs, whatever has become of its path. Throws when the process has gone.
  FileDescriptor openExecutable() const;

  /// Serves the client until it leaves or the task is cancelled, which invalidates the connection. The next
  /// request is read only when the last reply has been sent, so a client that never reads holds up only
  /// itself.
  TaskHandle resume(XPCExportedObject exportedObject, XPCConnectionHandlers handlers = {}) &&;

 private:
  FileDescriptor socket_;
  pid_t processIdentifier_;
};

}  // namespace tavoro::platform
