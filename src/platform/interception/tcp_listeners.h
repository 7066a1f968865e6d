#pragma once

#include <list>
#include <memory>
#include <vector>

#include "platform/interception/tcp_interceptor.h"
#include "platform/interception/transparent_listener.h"

namespace tavoro::platform {

/// Accepts the connections that the firewall diverts to loopback, and hands each to the interceptor that
/// holds its SYN: that of the worker which the firewall chose for its port. An actor, on the thread that
/// makes it.
class TCPListeners : public std::enable_shared_from_this<TCPListeners> {
 public:
  /// Listens for each of the address `families`; `interceptors` are the workers', in their order. Throws.
  TCPListeners(const std::vector<int>& families, std::vector<std::shared_ptr<TCPInterceptor>> interceptors);

  /// In the order of their families.
  std::vector<std::uint16_t> ports() const;

  void start();
  Task<void> stop();

 private:
  Task<void> acceptConnections(TransparentListener& listener);

  const DispatchQueue queue_{"tavorovpn.interception.listeners"};
  const std::vector<std::shared_ptr<TCPInterceptor>> interceptors_;
  std::list<TransparentListener> listeners_;
};

}  // namespace tavoro::platform
