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
      if ((message->nlmsg_flags & NLM_F_DUMP_INTR) != 0) isConsistent = false;
      if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
        if (const int status = headerOf<int>(*message); status < 0) return failure(Error::posix(-status));
        return isConsistent ? Result<>() : failure(Error::posix(EAGAIN));
      }
      read(*message);
    }
  }
}

FileDescriptor subscribeToAnnouncements(int family, std::initializer_list<int> groups) {
  std::uint32_t mask = 0;
  for (const int group : groups) mask |= 1U << (group - 1);
  return openSocket(family, SOCK_NONBLOCK, mask);
}

void discardAnnouncements(int socket) {
  char ignored = 0;
  while (::recv(socket, &ignored, 1, 0) >= 0 || errno == ENOBUFS) {
  }
}

}  // namespace tavoro::platform
