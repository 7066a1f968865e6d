#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/interception/socket_owners.h"

namespace tavoro::platform {

/// The socket hooks' news of UDP sockets, sorted for the workers: each gets what concerns the ports whose
/// datagrams the firewall sends it. Safe from any thread.
class HookEvents {
 public:
  struct Batch {
    std::vector<HookEvent> events;
    bool haveLost = false;  ///< Some news, for whichever worker, is gone for want of room.
  };

  HookEvents(std::shared_ptr<SocketOwners> owners, unsigned workerCount);

  /// Readable while the hooks have news that nobody has taken.
  FileDescriptor signal() const { return owners_->eventSignal(); }

  /// `wake` is called, on the thread of whoever took it, when news for `worker` has come in.
  void setWake(unsigned worker, std::function<void()> wake);

  /// Takes all the news that waits, and gives `worker` what is its own.
  Batch take(unsigned worker);

 private:
  struct Inbox {
    Batch waiting;
    std::function<void()> wake;
    bool isWoken = false;
  };

  const std::shared_ptr<SocketOwners> owners_;
  std::mutex mutex_;
  std::vector<Inbox> inboxes_;
};

}  // namespace tavoro::platform
