#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/interception/answer_socket.h"
#include "platform/interception/packet.h"
#include "platform/interception/socket_owners.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/runtime/event.h"

namespace tavoro::platform {

/// An application's UDP socket, fed by the interceptor from its queue and its sockets for diverted datagrams.
class UDPFlow final : public NEAppProxyUDPFlow {
 public:
  /// Lets the kernel send the socket's datagrams to a destination by that route past the queue, or, with
  /// nothing, stops it.
  using Routes = std::function<void(const NWEndpoint& destination, std::optional<DatagramRoute> route)>;

  /// Without `routes`, every datagram comes by the queue.
  UDPFlow(NEFlowMetaData metaData, const NWEndpoint& local, std::shared_ptr<const AnswerSocket> answers,
          Routes routes = {});

  enum class Delivery { kept, takesNormalRoute, closed };

  /// Keeps a datagram for the reader, or drops it when the reader is too far behind. One to a destination
  /// that the handler has left to the normal route is not kept, and the kernel is let send the socket's next
  /// ones there so too. The next ones to a destination that is relayed are sent to the worker's socket.
  Delivery deliver(const Packet& packet);

  /// The application has closed its socket.
  void finish();

  const NEFlowMetaData& metaData() const override { return metaData_; }
  std::optional<NWEndpoint> localFlowEndpoint() const override { return local_; }
  Task<Result<>> open(std::optional<NWEndpoint> localFlowEndpoint) override;
  Task<Result<std::vector<Datagram>>> readDatagrams() override;
  Task<Result<>> writeDatagrams(std::vector<Datagram> datagrams) override;
  void closeRead(std::optional<Error> error) override;
  void closeWrite(std::optional<Error> error) override;
  void leaveToNormalRoute(std::function<bool(const NWEndpoint&)> takesNormalRoute) override;

 private:
  std::optional<Result<std::vector<Datagram>>> takeUnread();
  std::optional<NWEndpoint> applicationFor(const NWEndpoint& sender);
  /// Whether the destination is new.
  bool noteSource(const FlowTuple& tuple);
  bool takesNormalRoute(const NWEndpoint& destination);
  void route(const NWEndpoint& destination, DatagramRoute route);
  void stopRoutes();

  const NEFlowMetaData metaData_;
  const NWEndpoint local_;
  const std::shared_ptr<const AnswerSocket> answers_;
  const Routes routes_;

  std::mutex mutex_;
  /// By destination, since an unbound socket's source address depends on where it sends. When the first is
  /// full it replaces the second, so that only long unused destinations are forgotten.
  std::unordered_map<NWEndpoint, NWEndpoint> sources_;
  std::unordered_map<NWEndpoint, NWEndpoint> olderSources_;
  std::function<bool(const NWEndpoint&)> takesNormalRoute_;
  /// The destinations whose datagrams go past the queue.
  std::unordered_map<NWEndpoint, DatagramRoute> routed_;
  std::vector<Datagram> unread_;
  std::size_t unreadSize_ = 0;
  bool isFinished_ = false;
  bool isReadClosed_ = false;
  bool isWriteClosed_ = false;
  Event changed_;
};

}  // namespace tavoro::platform
