#include "ferrolite/relay/udp_destination.h"

#include <span>
#include <utility>

#include "ferrolite/control/log.h"
#include "ferrolite/relay/flow_adapters.h"

namespace tavoro::ferrolite {
namespace {

using platform::Data;
using platform::NWConnectionState;

/// What holding a datagram costs beside its bytes, so that empty ones fill the channel too.
constexpr std::size_t datagramOverhead = 64;

}  // namespace

UDPDestination::UDPDestination(std::shared_ptr<platform::NEAppProxyUDPFlow> udpFlow,
                               const platform::NWEndpoint& endpoint,
                               std::optional<platform::NWInterface> interface, platform::DispatchQueue queue)
    : udpFlow_(std::move(udpFlow)),
      queue_(std::move(queue)),
      name_(endpoint.description()),
      connection_(endpoint, {.protocol = platform::TransportProtocol::udp,
                             .requiredInterface = std::move(interface),
                             .allowLocalEndpointReuse = true}) {}

void UDPDestination::start() {
  connection_.start(queue_);
  platform::spawn(queue_, [self = shared_from_this()] { return self->handleConnectionLifecycle(); });
}

void UDPDestination::enqueue(Data datagram) {
  const std::size_t size = channelSize_ + datagram.size() + datagramOverhead;
  if (hasEnded_ || size > channelCapacity) return;
  if (channel_.empty()) {
    lastUse_ = std::chrono::steady_clock::now();
    channelChanged_.set();
  }
  channel_.push_back(std::move(datagram));
  channelSize_ = size;
}

Task<void> UDPDestination::waitUntilSent() {
  if (!hasUnsentDatagrams()) co_return;
  allSent_.reset();
  co_await allSent_.wait();
}

void UDPDestination::cancel() {
  if (std::exchange(hasEnded_, true)) return;
  channel_ = std::vector<Data>();
  channelChanged_.set();
  allSent_.set();
  connection_.cancel();
}

Task<void> UDPDestination::handleConnectionLifecycle() {
  AsyncConnection::StateStream& states = connection_.states();
  for (auto state = co_await states.next(); state && !hasEnded_; state = co_await states.next()) {
    if (!handleStateUpdate(*state)) break;
  }
  cancel();
  log.debug("State monitoring ended for {}", name_);
  log.debug("Connection lifecycle ended for {}", name_);
}

bool UDPDestination::handleStateUpdate(const NWConnectionState& state) {
  switch (state.kind) {
    case NWConnectionState::Kind::setup:
      log.debug("UDP connection setup for {}", name_);
      return true;
    case NWConnectionState::Kind::preparing:
      log.debug("UDP connection preparing for {}", name_);
      return true;
    case NWConnectionState::Kind::waiting:
      log.debug("UDP connection waiting for {}: {}", name_, state.error.value().localizedDescription());
      return true;
    case NWConnectionState::Kind::ready:
      log.debug("UDP connection ready for {}", name_);
      startDataForwarding();
      return true;
    case NWConnectionState::Kind::failed:
      log.error("UDP connection failed for {}: {}", name_, state.error.value().localizedDescription());
      return false;
    case NWConnectionState::Kind::cancelled:
      log.debug("UDP connection cancelled for {}", name_);
      return false;
  }
  log.debug("UDP connection for {} entered an unknown state", name_);
  return true;
}

void UDPDestination::startDataForwarding() {
  if (std::exchange(hasForwardingTasks_, true)) return;
  platform::spawn(queue_, [self = shared_from_this()] { return self->handleSending(); });
  platform::spawn(queue_, [self = shared_from_this()] { return self->handleReceiving(); });
  log.debug("Started parallel data forwarding tasks for {}", name_);
}

Task<void> UDPDestination::handleSending() {
  while (!hasEnded_) {
    if (channel_.empty()) {
      allSent_.set();
      channelChanged_.reset();
      co_await channelChanged_.waitUncancellably();
      continue;
    }
    const std::vector<Data> batch = std::exchange(channel_, {});
    channelSize_ = 0;
    isSending_ = true;
    for (std::span<const Data> unsent = batch; !unsent.empty();) {
      const Result<std::size_t> sent = co_await connection_.sendMessages(unsent);
      if (hasEnded_) {
        log.debug("Sending task cancelled for {}", name_);
        break;
      }
      if (!sent) log.error("Failed to send datagram to {}: {}", name_, sent.error().localizedDescription());
      unsent = unsent.subspan(sent.value_or(1));
    }
    isSending_ = false;
  }
  log.debug("Send stream ended for {}", name_);
}

Task<void> UDPDestination::handleReceiving() {
  while (!hasEnded_) {
    Result<std::vector<Data>> messages = co_await connection_.receiveMessages();
    if (hasEnded_) break;  // Every flow ends with a receive pending, which is no error.
    if (!messages) {
      log.error("Error receiving from {}: {}", name_, messages.error().localizedDescription());
      break;
    }
    lastUse_ = std::chrono::steady_clock::now();
    std::vector<platform::Datagram> answers;
    answers.reserve(messages->size());
    for (Data& message : *messages) answers.push_back({std::move(message), connection_.nwEndpoint()});
    const Result<> written = co_await universalWriteDatagrams(*udpFlow_, std::move(answers));
    if (!written) log.error("Failed to write response to flow: {}", written.error().localizedDescription());
  }
  log.debug("Receive loop ended for {}", name_);
}

}  // namespace tavoro::ferrolite
