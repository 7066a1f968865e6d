/*
 * Reads SYNs from the packet queue, matches each against `pending_`, and holds, passes or drops
 * it. `admit` and `refuse` come from the flows and only post work to `queue_`, where the packet
 * and accept loops also run, so `pending_` and `heldCount_` need no lock. A claimed flow leaves
 * `pending_` when its connection is accepted or when `abandon` fails it.
 */
#include "platform/interception/tcp_interceptor.h"

#include <cerrno>

namespace tavoro::platform {
namespace {

/// An application that gave up while its SYN was held never completes the handshake, and nothing says so.
constexpr std::chrono::seconds handshakePatience{5};

/// A held SYN takes a place in the queue for minutes when its server is silent, and a full queue stops every
/// new connection of the machine. Beyond this many, a flow waits for the application to repeat its SYN.
constexpr std::size_t mostHeldPackets = VerdictQueue::capacity / 2;

}  // namespace

TCPInterceptor::TCPInterceptor(std::uint16_t queueNumber, unsigned worker, const std::vector<int>& families,
                               std::shared_ptr<SocketOwners> owners, FlowOffer offer)
    : owners_(std::move(owners)), offer_(std::move(offer)), packets_(queueNumber) {
  for (const int family : families) {
    // A list never moves its elements, which matters because the accept loops keep references to
    // them.
    const TransparentListener& listener = listeners_.emplace_back(family);
    owners_->addRelaySocket(worker, TransportProtocol::tcp, family, listener.descriptor());
  }
}

void TCPInterceptor::start() {
  spawn(queue_, [self = shared_from_this()] { return self->readPackets(); });
  for (TransparentListener& listener : listeners_) {
    spawn(queue_, [self = shared_from_this(), &listener] { return self->acceptConnections(listener); });
  }
}

Task<void> TCPInterceptor::stop() {
  const TaskHandle stopping = spawn(queue_, [this]() -> Task<void> {
    while (!pending_.empty()) abandon(pending_.begin(), ECANCELED);
    packets_.close();
    for (TransparentListener& listener : listeners_) listener.close();
    openSockets_.resetAll();
    co_return;
  });
  co_await stopping.wait();
}

Task<void> TCPInterceptor::readPackets() {
  for (bool isOpen = co_await packets_.readable(); isOpen; isOpen = co_await packets_.readable()) {
    for (const VerdictQueue::Entry& entry : packets_.read()) {
      if (entry.packet) {
        judge(entry.id, *entry.packet);
      } else {
        packets_.drop(entry.id);
      }
    }
    packets_.flush();
  }
}

void TCPInterceptor::judge(std::uint32_t id, const Packet& syn) {
  if (const auto known = pending_.find(syn.tuple); known != pending_.end()) {
    Pending& flow = known->second;
    // The newer SYN is the one to hold, since the kernel drops what is queued whenever an interface goes
    // down.
    if (const auto older = takeHeldPacket(flow)) packets_.drop(*older);
    // The same number means a repeated SYN: it goes on at once if the flow has been opened, and
    // otherwise replaces the one held. Another number means a new attempt from the same port, so
    // the old flow fails and this SYN is judged afresh below.
    if (flow.sequenceNumber == syn.sequenceNumber)
      return flow.accepted ? passClaimed(id, syn.tuple) : hold(id, flow);
    abandon(known, ECONNABORTED);
  }

  // An unknown owner becomes an empty one, so the connection is still offered, without an
  // executable.
  SocketOwner owner = owners_->tcpOwner(syn.tuple).value_or(SocketOwner{});
  if (owner.isKernel || owner.isBoundToDevice) return packets_.pass(id);
  const auto flow =
      std::make_shared<TCPFlow>(NEFlowMetaData{std::move(owner.executable)},
                                TCPFlow::Attempt{syn.tuple, syn.sequenceNumber}, shared_from_this());
  if (offer_.isClaimed(flow)) {
    // A flow opened during the offer finds its entry all the same, because `admit` runs on this
    // queue only after this step.
    hold(id, pending_.emplace(syn.tuple, Pending{syn.sequenceNumber}).first->second);
  } else {
    flow->disown();
    packets_.pass(id);
  }
}

void TCPInterceptor::hold(std::uint32_t id, Pending& flow) {
  // The entry stays in `pending_` without a packet, and a repeated SYN tries again for a place.
  // The caller must have taken any older packet out first, or the count would drift.
  if (heldCount_ == mostHeldPackets) return packets_.drop(id);
  flow.heldPacket = id;
  ++heldCount_;
}

// Routed to loopback by its mark, the SYN is handed there to this worker's listener. Without room for that,
// it is sent again, and judged again, as a lost SYN is.
void TCPInterceptor::passClaimed(std::uint32_t id, const FlowTuple& tuple) {
  // Steering must be in place before the SYN is let go, as it decides which listener receives it.
  if (!owners_->steerConnection(tuple)) return packets_.drop(id);
  packets_.pass(id, Mark::claimed);
}

std::optional<std::uint32_t> TCPInterceptor::takeHeldPacket(Pending& flow) {
  if (flow.heldPacket) --heldCount_;
  return std::exchange(flow.heldPacket, std::nullopt);
}

void TCPInterceptor::admit(const TCPFlow::Attempt& attempt, Promise<WatchedDescriptor> accepted) {
  queue_.async([this, self = shared_from_this(), attempt, accepted = std::move(accepted)] {
    const auto flow = find(attempt);
    if (flow == pending_.end() || flow->second.accepted) {
      accepted.resume(failure(Error::posix(ECONNABORTED)));
      return;
    }
    // Kept even when no SYN is held, so that `judge` passes the next repeat straight on.
    flow->second.accepted = accepted;
    if (const auto syn = takeHeldPacket(flow->second)) passClaimed(*syn, attempt.tuple);
    packets_.flush();
    watchForOverdueFlows();
  });
}

void TCPInterceptor::refuse(const TCPFlow::Attempt& attempt) {
  queue_.async([this, self = shared_from_this(), attempt] {
    if (const auto flow = find(attempt); flow != pending_.end()) abandon(flow, ECANCELED);
  });
}

Task<void> TCPInterceptor::acceptConnections(TransparentListener& listener) {
  for (bool isOpen = co_await listener.readable(); isOpen; isOpen = co_await listener.readable()) {
    while (auto connection = listener.accept()) {
      const auto flow = pending_.find(connection->tuple);
      // A connection that no opened flow awaits is let go here.
      if (flow == pending_.end() || !flow->second.accepted) continue;
      flow->second.accepted->resume(std::move(connection->socket));
      owners_->forgetConnection(flow->first);
      // An opened flow holds no packet, since `admit` took it and `judge` passes repeats on, so
      // erasing leaves `heldCount_` right.
      pending_.erase(flow);
    }
  }
}

// Comparing the sequence number keeps a late call from an old flow off a newer attempt with the
// same tuple.
TCPInterceptor::PendingFlows::iterator TCPInterceptor::find(const TCPFlow::Attempt& attempt) {
  const auto flow = pending_.find(attempt.tuple);
  return flow != pending_.end() && flow->second.sequenceNumber == attempt.sequenceNumber ? flow
                                                                                         : pending_.end();
}

// Returns the next entry, so that a loop over `pending_` can go on after the erasure.
TCPInterceptor::PendingFlows::iterator TCPInterceptor::abandon(PendingFlows::iterator flow, int reason) {
  if (const auto syn = takeHeldPacket(flow->second)) packets_.pass(*syn, Mark::refused);
  packets_.flush();
  if (flow->second.accepted) flow->second.accepted->resume(failure(Error::posix(reason)));
  owners_->forgetConnection(flow->first);
  return pending_.erase(flow);
}

void TCPInterceptor::watchForOverdueFlows() {
  if (std::exchange(isWatching_, true)) return;
  queue_.asyncAfter(handshakePatience, [this, weakSelf = weak_from_this()] {
    const auto self = weakSelf.lock();
    if (!self) return;
    isWatching_ = false;
    for (auto flow = pending_.begin(); flow != pending_.end();) {
      // The first round only marks an opened flow and the second abandons it. With rounds at 5 and
      // 10 seconds, one opened at 4 is marked at 5 and fails at 10, so each gets between 5 and 10
      // seconds.
      if (flow->second.accepted && std::exchange(flow->second.isOverdue, true)) {
        flow = abandon(flow, ETIMEDOUT);
        continue;
      }
      if (flow->second.accepted) watchForOverdueFlows();
      ++flow;
    }
  });
}

}  // namespace tavoro::platform
