#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/interception/answer_socket.h"
#include "platform/interception/packet.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/runtime/event.h"

namespace tavoro::platform {

/// An application's UDP socket, fed by the interceptor from its own queue.
class UDPFlow final : public NEAppProxyUDPFlow {
 public:
  /// Lets the kernel send the socket's datagrams to a destination by their normal route, or stops it.
  using NormalRoutes = std::function<void(const NWEndpoint& destination, bool isLet)>;

  /// Without `normalRoutes`, the datagrams that take their normal route are let go one by one.
  UDPFlow(NEFlowMetaData metaData, const NWEndpoint& local, std::shared_ptr<const AnswerSocket> answers,
          NormalRoutes normalRoutes = {});

  enum class Delivery { kept, takesNormalRoute, closed };

  /// Keeps a datagram for the reader, or drops it when the reader is too far behind. One to a destination
  /// that the handler has left to the normal route is not kept, and the kernel is let send the socket's next
  /// ones there so too.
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
  void noteSource(const FlowTuple& tuple);
  bool takesNormalRoute(const NWEndpoint& destination);
  void stopNormalRoutes();

  const NEFlowMetaData metaData_;
  const NWEndpoint local_;
  const std::shared_ptr<const AnswerSocket> answers_;
  const NormalRoutes normalRoutes_;

  std::mutex mutex_;
  /// By destination, since an unbound socket's source address depends on where it sends. When the first is
  /// full it replaces the second, so that only long unused destinations are forgotten.
  std::unordered_map<NWEndpoint, NWEndpoint> sources_;
  std::unordered_map<NWEndpoint, NWEndpoint> olderSources_;
  std::function<bool(const NWEndpoint&)> takesNormalRoute_;
  std::unordered_set<NWEndpoint> normalRouted_;
  std::vector<Datagram> unread_;
  std::size_t unreadSize_ = 0;
  bool isFinished_ = false;
  bool isReadClosed_ = false;
  bool isWriteClosed_ = false;
  Event changed_;
};

}  // namespace tavoro::platform
