#pragma once

#include <list>
#include <memory>
#include <unordered_map>

#include "platform/interception/flow_offer.h"
#include "platform/interception/open_sockets.h"
#include "platform/interception/socket_owners.h"
#include "platform/interception/tcp_flow.h"
#include "platform/interception/transparent_listener.h"
#include "platform/interception/verdict_queue.h"

namespace tavoro::platform {

/// Offers each SYN of one worker's queue as a flow. A declined one goes on and its connection is never seen
/// again. A claimed one is held, until its flow is opened and it comes to this worker's listener, or closed
/// and it is refused. An actor, to be made on its worker's thread, where its flows then stay.
class TCPInterceptor : public std::enable_shared_from_this<TCPInterceptor> {
 public:
  /// Listens for each of `families`. Throws.
  TCPInterceptor(std::uint16_t queueNumber, unsigned worker, const std::vector<int>& families,
                 std::shared_ptr<SocketOwners> owners, FlowOffer offer);

  void start();

  /// Refuses the held flows and resets the open ones.
  Task<void> stop();

  // For the flows, from any thread.
  void admit(const TCPFlow::Attempt& attempt, Promise<WatchedDescriptor> accepted);
  void refuse(const TCPFlow::Attempt& attempt);
  OpenSockets& openSockets() { return openSockets_; }

 private:
  /// A claimed flow whose connection has not been accepted yet.
  struct Pending {
    std::uint32_t sequenceNumber = 0;
    std::optional<std::uint32_t> heldPacket;
    std::optional<Promise<WatchedDescriptor>> accepted;
    bool isOverdue = false;
  };
  using PendingFlows = std::unordered_map<FlowTuple, Pending, FlowTuple::Hash>;

  Task<void> readPackets();
  Task<void> acceptConnections(TransparentListener& listener);
  void judge(std::uint32_t id, const Packet& syn);
  void hold(std::uint32_t id, Pending& flow);
  void passClaimed(std::uint32_t id, const FlowTuple& tuple);
  std::optional<std::uint32_t> takeHeldPacket(Pending& flow);
  PendingFlows::iterator find(const TCPFlow::Attempt& attempt);
  PendingFlows::iterator abandon(PendingFlows::iterator flow, int reason);
  void watchForOverdueFlows();

  const DispatchQueue queue_{"tavorovpn.interception.tcp"};
  const std::shared_ptr<SocketOwners> owners_;
  const FlowOffer offer_;
  VerdictQueue packets_;
  std::list<TransparentListener> listeners_;
  PendingFlows pending_;
  std::size_t heldCount_ = 0;
  bool isWatching_ = false;
  OpenSockets openSockets_;
};

}  // namespace tavoro::platform
