#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include <boost/asio/local/stream_protocol.hpp>

#include "platform/runtime/task.h"
#include "platform/system/file_descriptor.h"
#include "platform/xpc/message.h"

namespace tavoro::platform {

/// Messages over one Unix socket, for one task at a time. After any error, a cancellation included, it is of
/// no further use.
class XPCChannel {
 public:
  /// Not yet connected.
  XPCChannel();
  explicit XPCChannel(FileDescriptor connected);

  Task<void> connect(std::filesystem::path socketPath);
  Task<void> send(XPCMessage message);

  /// The next message; none when the other side has closed between two messages.
  Task<std::optional<XPCMessage>> receive();

 private:
  boost::asio::local::stream_protocol::socket socket_;
  Data received_;
};

}  // namespace tavoro::platform
