#include "platform/interception/udp_flow.h"

#include <gmock/gmock.h>

namespace tavoro::platform {
namespace {

using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

const NWEndpoint application = NWEndpoint::parse("192.0.2.2", 40000).value();
const NWEndpoint first = NWEndpoint::parse("203.0.113.10", 443).value();
const NWEndpoint second = NWEndpoint::parse("2001:db8::10", 443).value();
const NWEndpoint relayed = NWEndpoint::parse("203.0.113.11", 443).value();

TEST(UDPFlow, LetsTheKernelSendToEachNormalRouteOnceAndStopsWhenClosed) {
  std::vector<std::pair<std::string, bool>> lets;
  UDPFlow flow({}, application, nullptr,
               [&](const NWEndpoint& to, bool isLet) { lets.emplace_back(to.description(), isLet); });
  EXPECT_FALSE(flow.takesNormalRoute(first));
  flow.leaveToNormalRoute([](const NWEndpoint& to) { return to != relayed; });
  for (const NWEndpoint& to : {first, first, second}) EXPECT_TRUE(flow.takesNormalRoute(to));
  EXPECT_FALSE(flow.takesNormalRoute(relayed));
  EXPECT_THAT(lets, ElementsAre(Pair(first.description(), true), Pair(second.description(), true)));

  lets.clear();
  flow.closeRead(std::nullopt);
  EXPECT_THAT(lets,
              UnorderedElementsAre(Pair(first.description(), false), Pair(second.description(), false)));
  flow.leaveToNormalRoute([](const NWEndpoint&) { return true; });
  EXPECT_FALSE(flow.takesNormalRoute(first));
  EXPECT_EQ(lets.size(), 2);
}

}  // namespace
}  // namespace tavoro::platform
