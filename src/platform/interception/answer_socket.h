#pragma once

#include <span>

#include "platform/error/error.h"
#include "platform/network/endpoint.h"
#include "platform/system/data.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// Hands datagrams to local applications in the name of remote senders. It writes whole packets, so one
/// socket speaks for every sender and binds none of their ports. Safe from any thread.
class AnswerSocket {
 public:
  /// Throws.
  AnswerSocket();

  /// Never waits: an application that does not read loses datagrams, as it would from the network.
  Result<> send(const NWEndpoint& sender, const NWEndpoint& application, const Data& payload) const;

 private:
  FileDescriptor ipv4_;
  FileDescriptor ipv6_;
};

}  // namespace tavoro::platform
