#pragma once

#include <mutex>
#include <unordered_set>

#include "platform/network/socket_address.h"

namespace tavoro::platform {

/// The sockets of the open TCP flows, so that their applications can be told while the rules that carry the
/// news are still in place. Safe from any thread.
class OpenSockets {
 public:
  /// False when it is too late.
  bool add(int socket) {
    const std::lock_guard lock(mutex_);
    return !areReset_ && sockets_.insert(socket).second;
  }

  /// To be called before the socket is closed.
  void remove(int socket) {
    const std::lock_guard lock(mutex_);
    sockets_.erase(socket);
  }

  /// Resets each connection, leaving its socket to its owner.
  void resetAll() {
    const std::lock_guard lock(mutex_);
    areReset_ = true;
    for (const int socket : sockets_) disconnect(socket);
  }

 private:
  std::mutex mutex_;
  std::unordered_set<int> sockets_;
  bool areReset_ = false;
};

}  // namespace tavoro::platform
