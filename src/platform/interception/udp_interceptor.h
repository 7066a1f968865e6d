#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/interception/closed_sockets.h"
#include "platform/interception/diverted_datagrams.h"
#include "platform/interception/flow_offer.h"
#include "platform/interception/hook_events.h"
#include "platform/interception/socket_owners.h"
#include "platform/interception/udp_flow.h"
#include "platform/interception/udp_socket_table.h"
#include "platform/interception/verdict_queue.h"

namespace tavoro::platform {

/// Turns the datagrams of one worker's queue into one flow for each socket. Every outbound datagram passes
/// through a queue, or is routed past it by a verdict that dies with its socket, and with this process. Once
/// a flow relays a destination, the socket's next datagrams there come to the worker's own sockets, which
/// are read with the queue. An actor, to be made on its worker's thread, where its flows then stay.
///
/// A queued datagram names only its port, and its socket may have been closed since. A closed socket
/// therefore remains a possible sender until the queue has been read past its closing: up to the last packet
/// queued when its closing was heard of.
class UDPInterceptor : public std::enable_shared_from_this<UDPInterceptor> {
 public:
  /// Worker 0 also watches for the hooks' news. Throws.
  UDPInterceptor(std::uint16_t queueNumber, unsigned worker, const std::vector<int>& families,
                 std::shared_ptr<SocketOwners> owners, std::shared_ptr<HookEvents> events, FlowOffer offer);

  void start();

  /// Ends every flow.
  Task<void> stop();

 private:
  using Cookie = std::uint64_t;

  struct Socket {
    enum class Fate { undecided, claimed, declined, declinedDuringStart, exempt };

    SocketOwner owner;
    Fate fate = Fate::undecided;
    std::shared_ptr<UDPFlow> flow;
    /// The only port under which `senders_` points to it. A socket that disconnects gets another.
    std::uint16_t port = 0;
    /// 0 for one that isn't known for sure.
    Cookie cookie = 0;
    /// Carries, under no program's name, what either this socket or another program's may have sent.
    std::unique_ptr<Socket> doubtful;
  };

  /// Whether it was open when it was found, so that no other may take its port before it is heard to close.
  struct Sender {
    Socket& socket;
    bool isOpen;
  };

  Task<void> readPackets();
  Task<void> readDiverted(DivertedDatagrams& socket);
  Task<void> readEvents();
  void catchUp();
  /// Judges what the queue holds, up to its end unless that is more than a few batches, and says whether it
  /// got there.
  bool judgeQueue();
  /// Judges a batch from the queue, and says whether that was the last.
  bool judgeQueued();
  void takeEvents();
  /// Of the first `count` closed sockets, those whose datagrams have all been read, or all of them.
  void retireClosedSockets(std::size_t count, bool areAllRead);
  void recoverFromLostEvents();
  void end(Cookie cookie);

  /// The mark with which the packet goes on, or nothing when its flow has taken it or it is to be dropped.
  /// `queuedAs` is its number in the queue, where it came by the queue.
  std::optional<Mark> judge(const Packet& packet, std::optional<std::uint32_t> queuedAs = std::nullopt);
  /// Null when that can't be found out just now, for want of descriptors.
  Socket* senderOf(const FlowTuple& tuple, std::optional<std::uint32_t> queuedAs);
  Sender identifySender(const FlowTuple& tuple, std::optional<std::uint32_t> queuedAs);
  UDPFlow::Routes routesOf(const Socket& socket) const;
  SocketOwner searchForOwner(const UDPSocketTable::Socket& socket, std::uint16_t port);
  bool isTunnel(pid_t pid);

  const DispatchQueue queue_{"tavorovpn.interception.udp"};
  const unsigned worker_;
  const std::shared_ptr<SocketOwners> owners_;
  const std::shared_ptr<HookEvents> hookEvents_;
  const FlowOffer offer_;
  const std::shared_ptr<const AnswerSocket> answers_ = std::make_shared<AnswerSocket>();
  VerdictQueue packets_;
  /// IPv4's, then IPv6's where it is on.
  std::vector<DivertedDatagrams> diverted_;
  bool isDivertingIPv6_ = false;
  WatchedDescriptor events_;
  bool isStopped_ = false;
  UDPSocketTable table_;

  std::unordered_map<Cookie, Socket> sockets_;
  /// What has been found out of open sockets, by source port. Forgotten whenever a socket comes to that port
  /// or leaves it.
  std::unordered_map<std::uint16_t, std::map<FlowTuple, Socket*>> senders_;
  ClosedSockets closed_;
  bool isComingBack_ = false;
  std::unordered_map<pid_t, bool> tunnels_;
  std::chrono::steady_clock::time_point tunnelsExpiry_;
};

}  // namespace tavoro::platform
