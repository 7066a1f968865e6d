/*
 * Sends requests to the kernel over netlink and waits for their outcome, and opens sockets that
 * listen for its announcements. Each request gets the next sequence number, by which its replies
 * are told from those left over by an earlier call. Replies share one buffer, so a socket serves
 * one exchange at a time.
 */
#include "platform/netlink/netlink_socket.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace tavoro::platform {
namespace {

constexpr std::size_t largestReply = 32768;

FileDescriptor openSocket(int family, int flags, std::uint32_t groups) {
  constexpr std::string_view context = "Opening a netlink socket";
  FileDescriptor socket(
      checkSystemCall(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | flags, family), context));
  const sockaddr_nl address{.nl_family = AF_NETLINK, .nl_groups = groups};
  checkSystemCall(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), context);
  return socket;
}

}  // namespace

NetlinkSocket::NetlinkSocket(int family) : socket_(openSocket(family, 0, 0)), buffer_(largestReply) {}

Result<> NetlinkSocket::perform(NetlinkRequest request) {
  request.message().nlmsg_flags |= NLM_F_ACK;
  return exchange(request, [](const nlmsghdr&) {});
}

Result<> NetlinkSocket::performAll(std::span<char> messages) {
  const std::uint32_t first = sequence_ + 1;
  std::uint32_t expected = 0;
  int left = static_cast<int>(messages.size());
  for (auto* message = reinterpret_cast<nlmsghdr*>(messages.data()); mnl_nlmsg_ok(message, left);
       message = mnl_nlmsg_next(message, &left)) {
    // If `sequence_` was 7, a batch of begin, table, chain and end gets 8 to 11. Only the table
    // and the chain ask for an acknowledgement, so two are awaited.
    message->nlmsg_seq = ++sequence_;
    if ((message->nlmsg_flags & NLM_F_ACK) != 0) ++expected;
  }
  // The rules of many workers make one large message.
  const int size = static_cast<int>(messages.size()) * 2;
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size);
  if (TEMP_FAILURE_RETRY(::send(socket_.get(), messages.data(), messages.size(), 0)) < 0)
    return failure(Error::posix(errno));
  while (expected > 0) {
    left = TEMP_FAILURE_RETRY(::recv(socket_.get(), buffer_.data(), buffer_.size(), 0));
    if (left < 0) return failure(Error::posix(errno));
    for (const auto* message = reinterpret_cast<const nlmsghdr*>(buffer_.data()); mnl_nlmsg_ok(message, left);
         message = mnl_nlmsg_next(message, &left)) {
      if (message->nlmsg_type != NLMSG_ERROR || message->nlmsg_seq < first || message->nlmsg_seq > sequence_)
        continue;
      // Status 0 is an acknowledgement, a negative one an error number. The first refusal ends the
      // wait; answers still to come are passed over by later calls, as their numbers are too low.
      if (const int status = headerOf<int>(*message); status < 0) return failure(Error::posix(-status));
      --expected;
    }
  }
  return {};
}

Result<> NetlinkSocket::dump(NetlinkRequest request, const Reader& read) {
  request.message().nlmsg_flags |= NLM_F_DUMP;
  return exchange(request, read);
}

Result<> NetlinkSocket::exchange(NetlinkRequest& request, const Reader& read) {
  request.message().nlmsg_seq = ++sequence_;
  const auto bytes = request.bytes();
  if (TEMP_FAILURE_RETRY(::send(socket_.get(), bytes.data(), bytes.size(), 0)) < 0)
    return failure(Error::posix(errno));

  bool isConsistent = true;
  for (;;) {
    int left = TEMP_FAILURE_RETRY(::recv(socket_.get(), buffer_.data(), buffer_.size(), 0));
    if (left < 0) return failure(Error::posix(errno));
    for (const auto* message = reinterpret_cast<const nlmsghdr*>(buffer_.data()); mnl_nlmsg_ok(message, left);
         message = mnl_nlmsg_next(message, &left)) {
      if (message->nlmsg_seq != sequence_) continue;
      // The kernel's data changed during the listing. Reading goes on to the end, but the result
      // is then `EAGAIN`, and what `read` was given may be incomplete.
      if ((message->nlmsg_flags & NLM_F_DUMP_INTR) != 0) isConsistent = false;
      if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
        if (const int status = headerOf<int>(*message); status < 0) return failure(Error::posix(-status));
        return isConsistent ? Result<>() : failure(Error::posix(EAGAIN));
      }
      // The message lies in `buffer_`, which the next receive overwrites: `read` must copy what it
      // keeps and must not use this socket.
      read(*message);
    }
  }
}

FileDescriptor subscribeToAnnouncements(int family, std::initializer_list<int> groups) {
  std::uint32_t mask = 0;
  // Groups count from 1 and bits from 0: groups 1 and 5 give 1 | 16 = 17.
  for (const int group : groups) mask |= 1U << (group - 1);
  return openSocket(family, SOCK_NONBLOCK, mask);
}

void discardAnnouncements(int socket) {
  char ignored = 0;
  // Receiving one byte discards the rest of its datagram. `ENOBUFS` only says that some
  // announcements were lost, so the loop goes on until a non-blocking socket has nothing left.
  while (::recv(socket, &ignored, 1, 0) >= 0 || errno == ENOBUFS) {
  }
}

}  // namespace tavoro::platform
