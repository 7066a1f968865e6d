#include "platform/interception/udp_interceptor.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "platform/interception/process_table.h"

namespace tavoro::platform {
namespace {

/// Stands, with a port in its low bits, for a sender that no socket accounts for.
constexpr std::uint64_t unknownSocket = std::uint64_t{1} << 63;

constexpr std::size_t mostRememberedTuplesOfAPort = 16384;

/// So that a flood of new sockets holds up no flow.
constexpr int mostQueuedBatches = 16;

/// IPv4 and IPv6.
constexpr std::size_t mostFamilies = 2;

}  // namespace

UDPInterceptor::UDPInterceptor(std::uint16_t queueNumber, unsigned worker, const std::vector<int>& families,
                               std::shared_ptr<SocketOwners> owners, std::shared_ptr<HookEvents> events,
                               FlowOffer offer)
    : worker_(worker),
      owners_(std::move(owners)),
      hookEvents_(std::move(events)),
      offer_(std::move(offer)),
      packets_(queueNumber) {
  for (const int family : families) {
    const DivertedDatagrams& socket = diverted_.emplace_back(family);
    owners_->addRelaySocket(worker_, TransportProtocol::udp, family, socket.descriptor());
  }
  isDivertingIPv6_ = std::ranges::find(families, AF_INET6) != families.end();
  if (worker_ == 0) events_ = WatchedDescriptor(hookEvents_->signal());
}

void UDPInterceptor::start() {
  spawn(queue_, [self = shared_from_this()] { return self->readPackets(); });
  for (DivertedDatagrams& socket : diverted_)
    spawn(queue_, [self = shared_from_this(), &socket] { return self->readDiverted(socket); });
  if (!diverted_.empty()) owners_->setDiverting(worker_, true);
  if (events_.isOpen()) spawn(queue_, [self = shared_from_this()] { return self->readEvents(); });
  hookEvents_->setWake(worker_, [queue = queue_, weakSelf = weak_from_this()] {
    queue.async([weakSelf] {
      if (const auto self = weakSelf.lock(); self && !self->isStopped_) self->catchUp();
    });
  });
}

Task<void> UDPInterceptor::stop() {
  const TaskHandle stopping = spawn(queue_, [this]() -> Task<void> {
    owners_->setDiverting(worker_, false);
    catchUp();
    isStopped_ = true;
    for (DivertedDatagrams& socket : diverted_) socket.close();
    packets_.close();
    events_.close();
    while (!sockets_.empty()) end(sockets_.begin()->first);
    co_return;
  });
  co_await stopping.wait();
}

Task<void> UDPInterceptor::readPackets() {
  for (bool isOpen = co_await packets_.readable(); isOpen; isOpen = co_await packets_.readable()) catchUp();
}

Task<void> UDPInterceptor::readDiverted(DivertedDatagrams& socket) {
  for (bool isOpen = co_await socket.readable(); isOpen; isOpen = co_await socket.readable()) catchUp();
}

Task<void> UDPInterceptor::readEvents() {
  for (bool isOpen = co_await events_.readable(); isOpen; isOpen = co_await events_.readable()) {
    takeEvents();
    catchUp();
  }
}

// What waits at a worker's sockets was sent after whatever its senders still have in the queue: a sender's
// datagram is in the queue before its call returns. So the sockets are read first, then the queue up to its
// end, and what the sockets held is judged last.
void UDPInterceptor::catchUp() {
  const std::size_t closedBefore = closed_.size();
  std::array<std::span<const Packet>, mostFamilies> batches;
  bool isEmptied = true;
  for (std::size_t family = 0; family < diverted_.size(); ++family) {
    batches[family] = diverted_[family].read();
    isEmptied = isEmptied && diverted_[family].wasEmptied();
  }
  isEmptied = judgeQueue() && isEmptied;
  // One that is no longer claimed, because its flow has just ended or the lists have changed, is lost: it
  // can't go back.
  for (const std::span<const Packet> batch : batches) {
    for (const Packet& packet : batch) std::ignore = judge(packet);
  }

  retireClosedSockets(closedBefore, isEmptied);
  // No further packet may come to bring us back for the sockets that closed meanwhile.
  if (closed_.empty() || isStopped_ || std::exchange(isComingBack_, true)) return;
  queue_.async([self = shared_from_this()] {
    self->isComingBack_ = false;
    self->catchUp();
  });
}

bool UDPInterceptor::judgeQueue() {
  for (int batch = 0; batch < mostQueuedBatches; ++batch) {
    if (judgeQueued()) return true;
  }
  return false;
}

bool UDPInterceptor::judgeQueued() {
  const std::vector<VerdictQueue::Entry> entries = packets_.read();
  takeEvents();

  std::optional<std::uint32_t> lastTaken;
  for (const VerdictQueue::Entry& entry : entries) {
    const std::optional<Mark> mark = entry.packet ? judge(*entry.packet, entry.id) : std::nullopt;
    if (mark) {
      packets_.pass(entry.id, *mark);
    } else {
      lastTaken = entry.id;
    }
  }
  if (lastTaken) packets_.dropThrough(*lastTaken);
  packets_.flush();
  return packets_.wasEmptied();
}

void UDPInterceptor::takeEvents() {
  const HookEvents::Batch news = hookEvents_->take(worker_);
  std::optional<std::uint32_t> lastQueued;
  for (const HookEvent& event : news.events) {
    senders_.erase(event.port);
    if (event.isClosed == 0) continue;
    if (!lastQueued) lastQueued = packets_.lastQueued();
    closed_.add({event.cookie, event.port, *lastQueued});
  }
  if (news.haveLost) recoverFromLostEvents();
}

void UDPInterceptor::recoverFromLostEvents() {
  senders_.clear();
  const auto open = table_.all();
  if (!open) return;
  std::unordered_set<Cookie> cookies;
  for (const UDPSocketTable::Socket& socket : *open) cookies.insert(socket.cookie);
  const std::uint32_t lastQueued = packets_.lastQueued();
  for (const auto& [cookie, socket] : sockets_) {
    if (!cookies.contains(cookie)) closed_.add({cookie, socket.port, lastQueued});
  }
}

// Under a flood the queue is never empty, but it is read past a closing all the same. Those heard of during
// this catching up may still have datagrams at the worker's sockets, which were read before.
void UDPInterceptor::retireClosedSockets(std::size_t count, bool areAllRead) {
  for (std::size_t i = 0; i < count && !closed_.empty(); ++i) {
    const ClosedSockets::Socket oldest = closed_.oldest();
    if (!areAllRead && !packets_.hasRead(oldest.lastQueued)) return;
    closed_.removeOldest();
    senders_.erase(oldest.port);
    end(oldest.cookie);
  }
}

void UDPInterceptor::end(Cookie cookie) {
  owners_->forgetUDPOwner(cookie);
  const auto ended = sockets_.extract(cookie);
  if (ended.empty()) return;
  senders_.erase(ended.mapped().port);
  for (const Socket* socket = &ended.mapped(); socket != nullptr; socket = socket->doubtful.get()) {
    if (socket->flow) socket->flow->finish();
  }
}

std::optional<Mark> UDPInterceptor::judge(const Packet& packet, std::optional<std::uint32_t> queuedAs) {
  using enum Socket::Fate;
  Socket* sender = senderOf(packet.tuple, queuedAs);
  if (sender == nullptr) return std::nullopt;
  Socket& socket = *sender;
  using Delivery = UDPFlow::Delivery;
  // What the flow takes is dropped here; what it leaves to the normal route goes on unmarked.
  const auto markOf = [](Delivery delivery) {
    return delivery == Delivery::takesNormalRoute ? std::optional(Mark::none) : std::nullopt;
  };
  if (socket.fate == claimed) {
    if (const Delivery delivery = socket.flow->deliver(packet); delivery != Delivery::closed)
      return markOf(delivery);
  }

  // Otherwise a busy socket, which is sure to send during the start, would escape for the rest of its life.
  if (socket.fate == declinedDuringStart && offer_.hasProviderStarted()) socket.fate = undecided;

  // A socket that goes on sending after its flow was closed begins a new one.
  if (socket.fate == undecided || socket.fate == claimed) {
    socket.flow = std::make_shared<UDPFlow>(NEFlowMetaData{socket.owner.executable}, packet.tuple.source,
                                            answers_, routesOf(socket));
    const Socket::Fate otherwise = offer_.hasProviderStarted() ? declined : declinedDuringStart;
    socket.fate = offer_.isClaimed(socket.flow) ? claimed : otherwise;
    if (socket.fate == claimed) return markOf(socket.flow->deliver(packet));
    socket.flow.reset();
  }
  return socket.fate == exempt ? Mark::exempt : Mark::none;
}

UDPInterceptor::Socket* UDPInterceptor::senderOf(const FlowTuple& tuple,
                                                 std::optional<std::uint32_t> queuedAs) {
  if (const auto port = senders_.find(tuple.source.port); port != senders_.end()) {
    if (const auto known = port->second.find(tuple); known != port->second.end()) return known->second;
  }
  try {
    const Sender sender = identifySender(tuple, queuedAs);
    // Nothing announces that a new socket has taken the port of one that is closed.
    if (!sender.isOpen) return &sender.socket;
    auto& known = senders_[tuple.source.port];
    if (known.size() == mostRememberedTuplesOfAPort) known.clear();
    known.emplace(tuple, &sender.socket);
    return &sender.socket;
  } catch (const Error&) {
    return nullptr;
  }
}

// A closed socket queued none of its datagrams after the last packet that was queued when it was heard of.
UDPInterceptor::Sender UDPInterceptor::identifySender(const FlowTuple& tuple,
                                                      std::optional<std::uint32_t> queuedAs) {
  const std::uint16_t port = tuple.source.port;
  const std::vector<UDPSocketTable::Socket> open = table_.sendersOf(tuple);
  takeEvents();  // A socket that was missing from that list has announced its closing by now.

  // A socket whose owner has no entry, for want of room, may still be the sender, as an unknown program. Only
  // a lone open one is looked for among the processes, or found to be the kernel's. `listed` is an open one
  // as the kernel listed it, null for a closed one.
  std::vector<std::pair<Cookie, SocketOwner>> candidates;
  std::vector<const UDPSocketTable::Socket*> unknown;
  const auto consider = [&](Cookie cookie, const UDPSocketTable::Socket* listed) {
    if (const auto known = sockets_.find(cookie); known != sockets_.end()) {
      candidates.emplace_back(cookie, known->second.owner);
    } else if (auto owner = owners_->udpOwner(cookie)) {
      candidates.emplace_back(cookie, std::move(*owner));
    } else if (listed != nullptr) {
      unknown.push_back(listed);
    } else {
      candidates.emplace_back(cookie, SocketOwner{});
    }
  };
  for (const UDPSocketTable::Socket& socket : open) consider(socket.cookie, &socket);
  const ClosedSockets::OfPort& closed = closed_.ofPort(port);
  for (auto socket = closed.rbegin(); socket != closed.rend(); ++socket) {
    if (!queuedAs || !isQueuedAfter(*queuedAs, socket->lastQueued)) consider(socket->cookie, nullptr);
  }
  if (candidates.empty() && unknown.size() == 1) {
    candidates.emplace_back(unknown.front()->cookie, searchForOwner(*unknown.front(), port));
  } else {
    for (const UDPSocketTable::Socket* socket : unknown)
      candidates.emplace_back(socket->cookie, SocketOwner{});
  }
  if (candidates.empty()) {
    candidates.emplace_back(unknownSocket | port, SocketOwner{});
    closed_.add({unknownSocket | port, port, packets_.lastQueued()});
  }

  const auto& [cookie, owner] = candidates.front();
  const bool isExempt = !sockets_.contains(cookie) && (owner.isKernel || isTunnel(owner.pid));
  const auto [entry, isNew] = sockets_.try_emplace(
      cookie, Socket{.owner = owner, .port = port, .cookie = (cookie & unknownSocket) != 0 ? 0 : cookie});
  Socket& socket = entry->second;
  if (socket.port != port) senders_.erase(std::exchange(socket.port, port));
  if (isNew && owner.isBoundToDevice) socket.fate = Socket::Fate::declined;
  if (isExempt) socket.fate = Socket::Fate::exempt;
  const auto isSameProgram = [&](const auto& other) {
    return other.second.executable == socket.owner.executable;
  };
  const bool isOpen = std::ranges::find(open, cookie, &UDPSocketTable::Socket::cookie) != open.end();
  if (socket.fate == Socket::Fate::exempt || std::ranges::all_of(candidates, isSameProgram))
    return {socket, isOpen};
  if (!socket.doubtful) socket.doubtful = std::make_unique<Socket>();
  return {*socket.doubtful, false};
}

// Without a socket of the destination's family, the flow's datagrams keep coming by the queue.
UDPFlow::Routes UDPInterceptor::routesOf(const Socket& socket) const {
  if (socket.cookie == 0) return {};
  return [owners = owners_, cookie = socket.cookie, isDivertingIPv6 = isDivertingIPv6_](
             const NWEndpoint& destination, std::optional<DatagramRoute> route) {
    if (route == DatagramRoute::diverted && destination.isIPv6() && !isDivertingIPv6) return;
    owners->chooseRoute(cookie, destination, route);
  };
}

// The hooks have not seen a socket that was connected before they were attached, nor one of the kernel's.
SocketOwner UDPInterceptor::searchForOwner(const UDPSocketTable::Socket& socket, std::uint16_t port) {
  if (const auto pid = holderOfSocket(socket.inode)) return {.executable = executableOf(*pid), .pid = *pid};
  takeEvents();
  const ClosedSockets::OfPort& closed = closed_.ofPort(port);
  return {.isKernel =
              std::ranges::find(closed, socket.cookie, &ClosedSockets::Socket::cookie) == closed.end()};
}

// The answers are kept briefly, because a busy program opens many sockets and has many files to look through.
bool UDPInterceptor::isTunnel(pid_t pid) {
  if (const auto now = std::chrono::steady_clock::now(); now > tunnelsExpiry_) {
    tunnels_.clear();
    tunnelsExpiry_ = now + std::chrono::seconds(1);
  }
  if (const auto known = tunnels_.find(pid); known != tunnels_.end()) return known->second;
  return tunnels_.emplace(pid, runsTunnel(pid)).first->second;
}

}  // namespace tavoro::platform
