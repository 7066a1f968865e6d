#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>

#include "platform/error/error.h"
#include "platform/network/endpoint.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// Hands a flow's answers to its application in the name of remote senders, each through a socket bound to
/// its sender's address and port, so that a run of answers of one size passes the network stack as one
/// buffer. Keeps the sockets of the senders that answered last, until it is closed. Safe from any thread.
class AnswerSockets {
 public:
  /// Sends `answers`, all from one sender, in turn. Never waits: an application that does not read loses
  /// datagrams, as it would from the network.
  Result<> send(std::span<const Datagram> answers, const NWEndpoint& application);

  void close();

 private:
  struct Sender {
    FileDescriptor socket;
    bool canSegment = true;
    std::uint64_t lastUse = 0;
  };

  Result<Sender*> senderFor(const NWEndpoint& endpoint);

  std::mutex mutex_;
  std::unordered_map<NWEndpoint, Sender> senders_;
  std::uint64_t uses_ = 0;
};

}  // namespace tavoro::platform
