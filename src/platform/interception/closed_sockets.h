#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace tavoro::platform {

/// UDP sockets heard to close whose datagrams may still wait in the queue, in the order they were heard of.
/// Under a flood of new sockets they are thousands, and each new sender is looked for among those of its
/// port alone.
class ClosedSockets {
 public:
  struct Socket {
    std::uint64_t cookie;
    std::uint16_t port;
    /// The last packet queued when its closing was heard of, after which none of its datagrams waits.
    std::uint32_t lastQueued;
  };
  using OfPort = std::deque<Socket>;

  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }

  void add(const Socket& socket) {
    byPort_[socket.port].push_back(socket);
    order_.push_back(socket.port);
  }

  /// Oldest first.
  const OfPort& ofPort(std::uint16_t port) const {
    static const OfPort none;
    const auto found = byPort_.find(port);
    return found == byPort_.end() ? none : found->second;
  }

  const Socket& oldest() const { return byPort_.at(order_.front()).front(); }

  void removeOldest() {
    const auto port = byPort_.find(order_.front());
    port->second.pop_front();
    if (port->second.empty()) byPort_.erase(port);
    order_.pop_front();
  }

 private:
  /// The port of each, since a port's own are in the same order.
  std::deque<std::uint16_t> order_;
  std::unordered_map<std::uint16_t, OfPort> byPort_;
};

}  // namespace tavoro::platform
