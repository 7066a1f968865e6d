#include "platform/interception/diverted_datagrams.h"

#include <gmock/gmock.h>

#include "platform/network/socket_address.h"
#include "support/run_task.h"

namespace tavoro::platform {
namespace {

// Only the firewall can route a datagram there with another destination; what a local program sends to the
// socket itself must not pass for an application's.
TEST(DivertedDatagrams, TakeNothingThatIsSentToTheSocketItself) {
  const DispatchQueue queue;
  for (const auto& [family, address] : {std::pair(AF_INET, "127.0.0.1"), std::pair(AF_INET6, "::1")}) {
    SCOPED_TRACE(address);
    const auto socket = std::make_shared<DivertedDatagrams>(family);
    const FileDescriptor sender(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const SocketAddress to(*NWEndpoint::parse(address, socket->port()));
    ASSERT_EQ(::sendto(sender.get(), "?", 1, 0, &to.generic, to.size), 1);
    const auto readable = [](std::shared_ptr<DivertedDatagrams> socket) -> Task<bool> {
      co_return co_await socket->readable();
    };
    EXPECT_TRUE(test::run(readable(socket), queue));
    const auto read = [](std::shared_ptr<DivertedDatagrams> socket) -> Task<std::size_t> {
      co_return socket->read().size();
    };
    EXPECT_EQ(test::run(read(socket), queue), 0);
  }
}

}  // namespace
}  // namespace tavoro::platform
