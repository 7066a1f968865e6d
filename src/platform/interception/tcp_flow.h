#pragma once

#include <memory>

#include "platform/interception/packet.h"
#include "platform/network/stream_socket.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/runtime/promise.h"

namespace tavoro::platform {

class TCPInterceptor;

/// An application's TCP connection: a held SYN until it is opened, and then a socket that stands in for the
/// remote end.
class TCPFlow final : public NEAppProxyTCPFlow {
 public:
  /// One attempt to connect. The next one from the same port has another sequence number.
  struct Attempt {
    FlowTuple tuple;
    std::uint32_t sequenceNumber = 0;
  };

  TCPFlow(NEFlowMetaData metaData, const Attempt& attempt, std::shared_ptr<TCPInterceptor> interceptor);
  ~TCPFlow() override;

  /// The flow was declined, so there is nothing to refuse when it is dropped.
  void disown() { state_ = State::closed; }

  const NEFlowMetaData& metaData() const override { return metaData_; }
  NWEndpoint remoteFlowEndpoint() const override { return attempt_.tuple.destination; }
  Task<Result<>> open(std::optional<NWEndpoint> localFlowEndpoint) override;
  Task<Result<StreamChunk>> readData() override;
  Task<Result<>> writeData(StreamChunk data) override { return socket_.write(std::move(data)); }
  void closeRead(std::optional<Error> error) override;
  void closeWrite(std::optional<Error> error) override;

 private:
  enum class State { held, open, closed };

  void close(bool isOrderly);

  const NEFlowMetaData metaData_;
  const Attempt attempt_;
  const std::shared_ptr<TCPInterceptor> interceptor_;
  State state_ = State::held;
  StreamSocket socket_;
  int descriptor_ = -1;
  bool isReadClosed_ = false;
  bool isWriteClosed_ = false;
};

}  // namespace tavoro::platform
