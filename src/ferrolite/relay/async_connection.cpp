#include "ferrolite/relay/async_connection.h"

#include "platform/dependencies/dependencies.h"

namespace tavoro::ferrolite {

AsyncConnection::AsyncConnection(const platform::NWEndpoint& to, const platform::NWParameters& parameters)
    : endpoint_(to), connection_(platform::dependency<platform::NWConnectionFactoryKey>()(to, parameters)) {}

AsyncConnection::~AsyncConnection() {
  if (isCancelled_) return;
  if (queue_) {
    queue_->async([connection = std::move(connection_)] { connection->cancel(); });
  } else {
    connection_->cancel();
  }
}

void AsyncConnection::start(const platform::DispatchQueue& queue) {
  queue_ = queue;
  connection_->start(queue, [producer = states_.second](platform::NWConnectionState state) {
    producer.yield(std::move(state));
  });
}

void AsyncConnection::cancel() {
  finishStates();
  connection_->cancel();
}

void AsyncConnection::forceCancel() {
  finishStates();
  connection_->forceCancel();
}

void AsyncConnection::finishStates() {
  isCancelled_ = true;
  states_.second.finish();
}

}  // namespace tavoro::ferrolite
