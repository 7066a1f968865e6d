#include "platform/interception/interceptor.h"

#include <malloc.h>

#include "platform/files/files.h"
#include "platform/interception/firewall.h"
#include "platform/interception/policy_routing.h"
#include "platform/interception/tcp_interceptor.h"
#include "platform/interception/udp_interceptor.h"

namespace tavoro::platform {
namespace {

std::vector<int> addressFamilies() {
  if (readFile("/proc/sys/net/ipv6/conf/lo/disable_ipv6").value_or("") == "0\n") return {AF_INET, AF_INET6};
  return {AF_INET};
}

}  // namespace

Task<void> Interceptor::start(std::vector<TransportProtocol> protocols, FlowOffer offer) {
  const std::vector<int> families = addressFamilies();
  const auto owners = std::make_shared<SocketOwners>();
  ::malloc_trim(0);  // Loading the hooks read megabytes of the kernel's type information.

  // Only the holder of the queues may touch the rules: they might be a running instance's.
  auto tcp = std::make_shared<TCPInterceptor>(families, owners, offer);
  auto udp = std::make_shared<UDPInterceptor>(owners, offer);
  routing_ = std::make_shared<PolicyRouting>(families);
  tcp_ = std::move(tcp);
  udp_ = std::move(udp);
  tcp_->start();
  udp_->start();
  co_await removeRules();

  FirewallSettings firewall{.protocols = std::move(protocols), .ipv4ListenerPort = tcp_->ports().front()};
  if (families.back() == AF_INET6) firewall.ipv6ListenerPort = tcp_->ports().back();
  std::optional<Error> problem;
  try {
    routing_->install();
    installFirewallRules(firewall);
    co_return;
  } catch (const Error& error) {
    problem = error;
  }
  co_await stop();
  throw Error(*problem);
}

Task<void> Interceptor::stop() {
  if (!routing_) co_return;
  co_await tcp_->stop();
  co_await udp_->stop();
  co_await removeRules();
  tcp_.reset();
  udp_.reset();
  routing_.reset();
}

Task<void> Interceptor::removeRules() {
  removeFirewallRules();
  co_await routing_->remove();
}

}  // namespace tavoro::platform
