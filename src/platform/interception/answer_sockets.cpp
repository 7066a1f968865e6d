#include "platform/interception/answer_sockets.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/network/datagram_batch.h"
#include "platform/network/marks.h"
#include "platform/network/socket_address.h"

namespace tavoro::platform {
namespace {

constexpr int hopLimit = 64;
/// Beyond that many senders, the one that answered longest ago gives up its socket.
constexpr std::size_t mostSenders = 16;
/// Such a socket receives nothing: what comes for its address is handed to a worker, or to nobody.
constexpr int receiveBufferSize = 1;

/// A socket with the sender's address and port, which only our mark routes to loopback.
Result<FileDescriptor> openSenderSocket(const NWEndpoint& sender) {
  const bool isIPv6 = sender.isIPv6();
  FileDescriptor socket(::socket(isIPv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const SocketAddress address(sender);
  const int level = isIPv6 ? SOL_IPV6 : SOL_IP;
  const bool isReady =
      socket && setSocketOption(socket.get(), level, isIPv6 ? IPV6_TRANSPARENT : IP_TRANSPARENT, 1) == 0 &&
      // Other workers answer for the same sender.
      setSocketOption(socket.get(), SOL_SOCKET, SO_REUSEADDR, 1) == 0 &&
      setSocketOption(socket.get(), SOL_SOCKET, SO_MARK, Mark::answer) == 0 &&
      setSocketOption(socket.get(), SOL_SOCKET, SO_RCVBUF, receiveBufferSize) == 0 &&
      setSocketOption(socket.get(), level, isIPv6 ? IPV6_UNICAST_HOPS : IP_TTL, hopLimit) == 0 &&
      (!isIPv6 || setSocketOption(socket.get(), SOL_IPV6, IPV6_V6ONLY, 1) == 0) &&
      ::bind(socket.get(), &address.generic, address.size) == 0;
  if (!isReady) return failure(Error::posix(errno));
  return socket;
}

}  // namespace

Result<AnswerSockets::Sender*> AnswerSockets::senderFor(const NWEndpoint& endpoint) {
  if (const auto known = senders_.find(endpoint); known != senders_.end()) return &known->second;
  Result<FileDescriptor> socket = openSenderSocket(endpoint);
  if (!socket) return failure(socket.error());
  if (senders_.size() >= mostSenders)
    senders_.erase(
        std::ranges::min_element(senders_, {}, [](const auto& entry) { return entry.second.lastUse; }));
  return &senders_.try_emplace(endpoint, Sender{.socket = std::move(*socket)}).first->second;
}

void AnswerSockets::close() {
  const std::lock_guard lock(mutex_);
  senders_.clear();
}

Result<> AnswerSockets::send(std::span<const Datagram> answers, const NWEndpoint& application) {
  if (answers.empty()) return {};
  const std::lock_guard lock(mutex_);
  const Result<Sender*> found = senderFor(answers.front().endpoint);
  if (!found) return failure(found.error());
  Sender& sender = **found;
  sender.lastUse = ++uses_;
  const SocketAddress to(application);
  std::array<iovec, datagramBatchSize> pieces;
  Result<> outcome;
  while (!answers.empty()) {
    const std::size_t count = std::min(answers.size(), datagramBatchSize);
    std::ranges::transform(answers.first(count), pieces.begin(), [](const Datagram& answer) {
      return iovec{const_cast<std::uint8_t*>(answer.data.data()), answer.data.size()};
    });
    const int sent =
        sendDatagramBatch(sender.socket.get(), std::span(pieces).first(count), &to, sender.canSegment);
    // What the application can't take now is lost, and so is the datagram that fails.
    if (sent < 0) outcome = failure(Error::posix(errno));
    answers = answers.subspan(std::max(sent, 1));
  }
  return outcome;
}

}  // namespace tavoro::platform
