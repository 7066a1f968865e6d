/*
 * Adds five closed sockets on two ports and checks two views of them: the sockets of one port, and
 * the queue over all ports that loses its oldest entry first. Both keep the order of arrival, and
 * a removal from the queue must show in the view by port.
 */
#include "platform/interception/closed_sockets.h"

#include <gmock/gmock.h>

namespace tavoro::platform {
namespace {

std::vector<std::uint64_t> cookiesOf(const ClosedSockets::OfPort& sockets) {
  std::vector<std::uint64_t> cookies;
  for (const ClosedSockets::Socket& socket : sockets) cookies.push_back(socket.cookie);
  return cookies;
}

TEST(ClosedSockets, GoInTheOrderTheyWereHeardOfWhateverTheirPorts) {
  ClosedSockets closed;
  for (const auto& [cookie, port] : {std::pair{1, 53}, {2, 80}, {3, 53}, {4, 53}, {5, 80}})
    closed.add({.cookie = std::uint64_t(cookie), .port = std::uint16_t(port), .lastQueued = 0});
  EXPECT_THAT(cookiesOf(closed.ofPort(53)), testing::ElementsAre(1, 3, 4));
  EXPECT_THAT(cookiesOf(closed.ofPort(443)), testing::IsEmpty());

  std::vector<std::uint64_t> retired;
  // Stopping at one leaves only cookie 5, so port 53 has lost all its sockets while port 80 still
  // has one.
  while (closed.size() > 1) {
    retired.push_back(closed.oldest().cookie);
    closed.removeOldest();
  }
  EXPECT_THAT(retired, testing::ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(cookiesOf(closed.ofPort(53)), testing::IsEmpty());
  EXPECT_THAT(cookiesOf(closed.ofPort(80)), testing::ElementsAre(5));
  closed.removeOldest();
  EXPECT_TRUE(closed.empty());
}

}  // namespace
}  // namespace tavoro::platform
