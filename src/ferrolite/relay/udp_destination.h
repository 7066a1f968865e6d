#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ferrolite/relay/async_connection.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/runtime/event.h"

namespace tavoro::ferrolite {

/// One destination of a UDP flow: its connection, the channel of datagrams that wait for it, and the loops
/// that send those and write the answers back. Lives on its relay's queue. Once it has ended it drops
/// everything.
class UDPDestination : public std::enable_shared_from_this<UDPDestination> {
 public:
  /// The channel drops what would take it beyond this many bytes, as a socket's buffer does.
  static constexpr std::size_t channelCapacity = 2 * 1024 * 1024;

  /// Without `interface` its datagrams take the normal route.
  UDPDestination(std::shared_ptr<platform::NEAppProxyUDPFlow> udpFlow, const platform::NWEndpoint& endpoint,
                 std::optional<platform::NWInterface> interface, platform::DispatchQueue queue);

  void start();

  /// Never waits.
  void enqueue(platform::Data datagram);

  /// Waits until nothing is left to send, or the task is cancelled.
  Task<void> waitUntilSent();

  /// Ends the connection and the loops, without waiting for them. Safe to call again.
  void cancel();

  /// The endpoint as it is logged.
  const std::string& name() const { return name_; }
  bool hasUnsentDatagrams() const { return isSending_ || !channel_.empty(); }
  bool hasForwardingTasks() const { return hasForwardingTasks_; }

  /// When a datagram last came to it, from either side.
  std::chrono::steady_clock::time_point lastUse() const { return lastUse_; }

 private:
  Task<void> handleConnectionLifecycle();

  /// Says whether the connection lives on.
  bool handleStateUpdate(const platform::NWConnectionState& state);
  void startDataForwarding();
  Task<void> handleSending();
  Task<void> handleReceiving();

  const std::shared_ptr<platform::NEAppProxyUDPFlow> udpFlow_;
  const platform::DispatchQueue queue_;
  const std::string name_;
  AsyncConnection connection_;

  std::vector<platform::Data> channel_;
  std::size_t channelSize_ = 0;
  platform::Event channelChanged_;
  platform::Event allSent_;
  std::chrono::steady_clock::time_point lastUse_;
  bool isSending_ = false;
  bool hasForwardingTasks_ = false;
  bool hasEnded_ = false;
};

}  // namespace tavoro::ferrolite
