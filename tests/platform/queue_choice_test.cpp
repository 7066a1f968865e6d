#include "platform/interception/queue_choice.h"

#include <gmock/gmock.h>

namespace tavoro::platform {
namespace {

TEST(QueueChoice, AgreesWithTheFirewallsHash) {
  // As the kernel chose among 7 workers for datagrams sent from these ports.
  const std::vector<std::pair<std::uint16_t, unsigned>> chosen{{1, 6},     {2, 4},     {53, 1},    {1000, 1},
                                                               {5201, 6},  {12345, 1}, {33333, 5}, {40000, 6},
                                                               {40002, 6}, {65535, 3}};
  for (const auto& [port, worker] : chosen) EXPECT_EQ(workerOfPort(port, 7), worker) << port;
  EXPECT_EQ(workerOfPort(40000, 1), 0U);
}

}  // namespace
}  // namespace tavoro::platform
