#include "platform/network/connection.h"

#include <cerrno>

#include "platform/network/datagram_socket.h"
#include "platform/network/outbound_socket.h"
#include "platform/network/stream_socket.h"
#include "platform/runtime/event.h"

namespace tavoro::platform {
namespace {

using Kind = NWConnectionState::Kind;

bool meansInterfaceChanged(const Error& error) {
  for (const int code : {ENODEV, ENXIO, ENETUNREACH, EADDRNOTAVAIL, EINVAL, EDESTADDRREQ}) {
    if (error.isPosix(code)) return true;
  }
  return false;
}

class SocketConnection final : public NWConnection {
 public:
  SocketConnection(const NWEndpoint& endpoint, NWParameters parameters)
      : endpoint_(endpoint), parameters_(std::move(parameters)) {}
  ~SocketConnection() override;

  void start(const DispatchQueue& queue, StateUpdateHandler onState) override;
  void cancel() override;
  void forceCancel() override;

  Task<Result<>> send(StreamChunk content) override { return shared_->stream.write(std::move(content)); }
  void finishSending() override { shared_->stream.finishWriting(); }
  Task<Result<Received>> receive(std::size_t maximumLength) override;

  Task<Result<std::size_t>> sendMessages(std::span<const Data> messages) override;
  Task<Result<std::vector<Data>>> receiveMessages() override;

 private:
  /// What the task that connects needs, which may outlive the connection.
  struct Shared {
    void report(Kind kind, std::optional<Error> error = {}) {
      if (!isCancelled && onState) onState({kind, std::move(error)});
    }

    StateUpdateHandler onState;
    StreamSocket stream;
    bool isCancelled = false;
  };

  Result<> connectDatagramSocket();
  static Task<void> connect(std::shared_ptr<Shared> shared, NWEndpoint endpoint, NWParameters parameters);

  const NWEndpoint endpoint_;
  const NWParameters parameters_;
  const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::optional<DispatchQueue> queue_;
  DatagramSocket datagrams_;
  Event hasDatagramSocket_;  ///< Or never will.
};

SocketConnection::~SocketConnection() {
  if (!queue_ || shared_->isCancelled) return;
  queue_->async([shared = shared_] {
    shared->isCancelled = true;
    shared->stream.reset();
  });
}

void SocketConnection::start(const DispatchQueue& queue, StateUpdateHandler onState) {
  queue_ = queue;
  shared_->onState = std::move(onState);
  spawn(queue, [shared = shared_, endpoint = endpoint_, parameters = parameters_] {
    return connect(shared, endpoint, parameters);
  });
}

Task<void> SocketConnection::connect(std::shared_ptr<Shared> shared, NWEndpoint endpoint,
                                     NWParameters parameters) {
  if (shared->isCancelled) co_return;
  shared->report(Kind::preparing);
  // A datagram socket is connected by the first send that finds a way, so that passing trouble ends nothing.
  if (parameters.protocol == TransportProtocol::udp) co_return shared->report(Kind::ready);
  try {
    shared->stream = StreamSocket(openOutboundSocket(endpoint, parameters));
    const Result<> connected = co_await shared->stream.connected();
    if (!connected) co_return shared->report(Kind::failed, connected.error());
  } catch (const Error& error) {
    co_return shared->report(Kind::failed, error);
  }
  shared->report(Kind::ready);
}

void SocketConnection::cancel() {
  shared_->stream.close();
  datagrams_.close();
  hasDatagramSocket_.set();
  shared_->report(Kind::cancelled);
  shared_->isCancelled = true;
}

void SocketConnection::forceCancel() {
  shared_->stream.reset();
  cancel();
}

Task<Result<NWConnection::Received>> SocketConnection::receive(std::size_t maximumLength) {
  Result<StreamChunk> chunk = co_await shared_->stream.read(maximumLength);
  if (!chunk) co_return failure(chunk.error());
  const bool isComplete = chunk->empty();
  co_return Received{std::move(*chunk), isComplete};
}

Result<> SocketConnection::connectDatagramSocket() {
  try {
    if (datagrams_.isOpen()) {
      reconnectOutboundSocket(datagrams_.descriptor(), endpoint_, parameters_);
    } else {
      datagrams_ = DatagramSocket(openOutboundSocket(endpoint_, parameters_));
      hasDatagramSocket_.set();
    }
    return {};
  } catch (const Error& error) {
    return failure(error);
  }
}

Task<Result<std::size_t>> SocketConnection::sendMessages(std::span<const Data> messages) {
  if (datagrams_.isOpen() || shared_->isCancelled) {
    Result<std::size_t> sent = co_await datagrams_.send(messages);
    if (sent || shared_->isCancelled || !meansInterfaceChanged(sent.error())) co_return sent;
  }
  if (const Result<> connected = connectDatagramSocket(); !connected) co_return failure(connected.error());
  co_return co_await datagrams_.send(messages);
}

Task<Result<std::vector<Data>>> SocketConnection::receiveMessages() {
  if (!datagrams_.isOpen()) co_await hasDatagramSocket_.wait();
  co_return co_await datagrams_.receive();
}

}  // namespace

NWConnectionFactoryKey::Value NWConnectionFactoryKey::liveValue() {
  return [](const NWEndpoint& endpoint, const NWParameters& parameters) {
    return std::make_unique<SocketConnection>(endpoint, parameters);
  };
}

}  // namespace tavoro::platform
