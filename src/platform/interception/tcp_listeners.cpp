/*
 * Runs an accept loop for each address family on one queue, and picks the interceptor for a
 * connection by its source port. `stop` closes the listeners on that same queue and returns once
 * that is done.
 */
#include "platform/interception/tcp_listeners.h"

#include "platform/interception/queue_choice.h"

namespace tavoro::platform {

TCPListeners::TCPListeners(const std::vector<int>& families,
                           std::vector<std::shared_ptr<TCPInterceptor>> interceptors)
    : interceptors_(std::move(interceptors)) {
  for (const int family : families) listeners_.emplace_back(family);
}

std::vector<std::uint16_t> TCPListeners::ports() const {
  std::vector<std::uint16_t> ports;
  ports.reserve(listeners_.size());
  for (const TransparentListener& listener : listeners_) ports.push_back(listener.port());
  return ports;
}

void TCPListeners::start() {
  for (TransparentListener& listener : listeners_) {
    // The loop's share of this object keeps it and the listener alive until the loop ends, so the
    // object must already be owned by a `shared_ptr`.
    spawn(queue_, [self = shared_from_this(), &listener] { return self->acceptConnections(listener); });
  }
}

Task<void> TCPListeners::stop() {
  const TaskHandle stopping = spawn(queue_, [this]() -> Task<void> {
    for (TransparentListener& listener : listeners_) listener.close();
    co_return;
  });
  co_await stopping.wait();
}

Task<void> TCPListeners::acceptConnections(TransparentListener& listener) {
  const auto workers = static_cast<unsigned>(interceptors_.size());
  for (bool isOpen = co_await listener.readable(); isOpen; isOpen = co_await listener.readable()) {
    while (auto connection = listener.accept()) {
      // The result indexes `interceptors_` directly, so the vector must be in the workers' order
      // and have an entry for each.
      const unsigned worker = workerOfPort(connection->tuple.source.port, workers);
      interceptors_[worker]->arrive(std::move(*connection));
    }
  }
}

}  // namespace tavoro::platform
