#pragma once

#include <filesystem>
#include <optional>

#include "platform/network/watched_descriptor.h"
#include "platform/xpc/message.h"

namespace tavoro::platform {

/// Messages over one non-blocking Unix socket, for one task at a time. After any error, a cancellation
/// included, it is of no further use.
class XPCChannel {
 public:
  /// Not yet connected.
  XPCChannel() = default;
  explicit XPCChannel(FileDescriptor connected) : socket_(std::move(connected)) {}

  /// Never waits: it throws when the service's backlog is full.
  void connect(const std::filesystem::path& socketPath);
  Task<void> send(XPCMessage message);

  /// The next message; none when the other side has closed between two messages.
  Task<std::optional<XPCMessage>> receive();

 private:
  WatchedDescriptor socket_;
  Data received_;
};

}  // namespace tavoro::platform
