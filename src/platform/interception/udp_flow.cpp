/*
 * Keeps one application socket's outbound datagrams until the handler reads them, and sends the
 * handler's answers back to the application. `deliver` queues a datagram and records which source
 * address the application used for that destination; `readDatagrams` takes the whole backlog at
 * once, and `writeDatagrams` looks the recorded address up again to find where an answer goes. A
 * destination's first datagram can also settle the route of the later ones, until either side of
 * the flow is closed. The mutex guards this shared state, and `changed_` wakes the reader.
 */
#include "platform/interception/udp_flow.h"

#include <algorithm>
#include <cerrno>
#include <span>

namespace tavoro::platform {
namespace {

constexpr std::size_t mostUnread = 2 * 1024 * 1024;
constexpr std::size_t mostSources = 16384;

}  // namespace

UDPFlow::UDPFlow(NEFlowMetaData metaData, const NWEndpoint& local,
                 std::shared_ptr<const AnswerSocket> answers, Routes routes)
    : metaData_(std::move(metaData)),
      local_(local),
      answers_(std::move(answers)),
      routes_(std::move(routes)) {}

// The route is asked about before the backlog is measured, so a reader that lags holds up no
// datagram meant for the normal route. A datagram dropped for lack of room still counts as `kept`,
// which tells the interceptor that the flow has dealt with it.
UDPFlow::Delivery UDPFlow::deliver(const Packet& packet) {
  const std::lock_guard lock(mutex_);
  if (isReadClosed_) return Delivery::closed;
  if (takesNormalRoute(packet.tuple.destination)) return Delivery::takesNormalRoute;
  if (unreadSize_ >= mostUnread) return Delivery::kept;
  // After `sources_` has been swapped out, a known destination looks new again; `route` then finds
  // it in `routed_` and asks for nothing twice.
  if (noteSource(packet.tuple)) route(packet.tuple.destination, DatagramRoute::diverted);
  unread_.push_back({Data(packet.payload.begin(), packet.payload.end()), packet.tuple.destination});
  unreadSize_ += sizeof(Datagram) + packet.payload.size();
  changed_.set();
  return Delivery::kept;
}

// The swap comes before the insertion, so the two maps together remember at most 2 × 16384 = 32768
// destinations.
bool UDPFlow::noteSource(const FlowTuple& tuple) {
  if (sources_.size() == mostSources) olderSources_ = std::exchange(sources_, {});
  return sources_.insert_or_assign(tuple.destination, tuple.source).second;
}

// What is unread can still be read; after that the reader gets an empty batch, which marks the
// end.
void UDPFlow::finish() {
  const std::lock_guard lock(mutex_);
  isFinished_ = true;
  changed_.set();
}

void UDPFlow::leaveToNormalRoute(std::function<bool(const NWEndpoint&)> takesNormalRoute) {
  const std::lock_guard lock(mutex_);
  if (!isReadClosed_ && !isWriteClosed_) takesNormalRoute_ = std::move(takesNormalRoute);
}

// A destination that has been delivered to is one that the handler relays, and its rule is not asked again.
bool UDPFlow::takesNormalRoute(const NWEndpoint& destination) {
  if (!takesNormalRoute_ || sources_.contains(destination)) return false;
  if (const auto known = routed_.find(destination); known != routed_.end())
    return known->second == DatagramRoute::normalRoute;
  // A refusal isn't stored here: `deliver` notes the destination in `sources_` once it keeps the
  // datagram, and that answers the next time.
  if (!takesNormalRoute_(destination)) return false;
  route(destination, DatagramRoute::normalRoute);
  return true;
}

// Beyond that many destinations, the rest come by the queue.
void UDPFlow::route(const NWEndpoint& destination, DatagramRoute route) {
  if (!routes_ || routed_.size() >= mostSources) return;
  if (routed_.try_emplace(destination, route).second) routes_(destination, route);
}

/// Once the flow is closed, its handler's choice no longer holds: the next datagram begins a new flow.
void UDPFlow::stopRoutes() {
  for (const auto& [destination, route] : routed_) routes_(destination, std::nullopt);
  routed_.clear();
  takesNormalRoute_ = nullptr;
}

Task<Result<>> UDPFlow::open(std::optional<NWEndpoint> /*localFlowEndpoint*/) {
  co_return Result<>();
}

std::optional<Result<std::vector<Datagram>>> UDPFlow::takeUnread() {
  const std::lock_guard lock(mutex_);
  if (isReadClosed_) return failure(Error::posix(ECANCELED));
  // Reset under the lock that `deliver` sets it under, so a datagram arriving after this look
  // wakes the reader again.
  changed_.reset();
  if (unread_.empty() && !isFinished_) return std::nullopt;
  unreadSize_ = 0;
  return std::exchange(unread_, {});
}

Task<Result<std::vector<Datagram>>> UDPFlow::readDatagrams() {
  for (;;) {
    if (auto batch = takeUnread()) co_return std::move(*batch);
    const bool hasChanged = co_await changed_.wait();
    if (!hasChanged) co_return failure(Error::posix(ECANCELED));
  }
}

std::optional<NWEndpoint> UDPFlow::applicationFor(const NWEndpoint& sender) {
  const std::lock_guard lock(mutex_);
  // The port of a closed socket may already be another program's.
  if (isFinished_ || isWriteClosed_) return std::nullopt;
  if (const auto source = sources_.find(sender); source != sources_.end()) return source->second;
  // The extracted node owns its address, so it stays valid even if `noteSource` replaces
  // `olderSources_`. Moving the entry keeps a sender that still answers from being forgotten at
  // the next swap.
  const auto older = olderSources_.extract(sender);
  if (older.empty()) return std::nullopt;
  noteSource({older.mapped(), sender});
  return older.mapped();
}

// Each sender's answers go in runs, so that those of one size are sent at one call.
Task<Result<>> UDPFlow::writeDatagrams(std::vector<Datagram> datagrams) {
  Result<> outcome;
  // Senders A, A, B, A make three runs, which keeps the order. A run with no known application is
  // skipped without an error, and a failed one doesn't stop the rest; the last failure is
  // returned.
  for (std::span<const Datagram> rest = datagrams; !rest.empty();) {
    const NWEndpoint& sender = rest.front().endpoint;
    const auto end =
        std::ranges::find_if(rest, [&](const Datagram& datagram) { return datagram.endpoint != sender; });
    const std::span<const Datagram> run(rest.begin(), end);
    rest = {end, rest.end()};
    const std::optional<NWEndpoint> application = applicationFor(sender);
    if (!application) continue;
    if (Result<> sent = answers_->send(run, *application); !sent) outcome = sent;
  }
  co_return outcome;
}

void UDPFlow::closeRead(std::optional<Error> /*error*/) {
  const std::lock_guard lock(mutex_);
  isReadClosed_ = true;
  stopRoutes();
  unread_.clear();
  // Wakes a waiting reader, which then finds the flow closed and returns ECANCELED.
  changed_.set();
}

void UDPFlow::closeWrite(std::optional<Error> /*error*/) {
  const std::lock_guard lock(mutex_);
  isWriteClosed_ = true;
  stopRoutes();
}

}  // namespace tavoro::platform
