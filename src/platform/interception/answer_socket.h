#pragma once

#include <span>

#include "platform/error/error.h"
#include "platform/network/endpoint.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/system/data.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// Hands datagrams to local applications in the name of remote senders. It writes whole packets, so that one
/// socket speaks for every sender and holds none of their ports; but a run of several answers goes through a
/// socket bound to its sender for as long as the call takes, which passes the network stack once for those of
/// one size. Safe from any thread.
class AnswerSocket {
 public:
  /// Throws.
  AnswerSocket();

  /// Sends `answers`, all from one sender, in turn. Never waits: an application that does not read loses
  /// datagrams, as it would from the network.
  Result<> send(std::span<const Datagram> answers, const NWEndpoint& application) const;

 private:
  Result<> sendPacket(const NWEndpoint& sender, const NWEndpoint& application, const Data& payload) const;

  FileDescriptor ipv4_;
  FileDescriptor ipv6_;
};

}  // namespace tavoro::platform
