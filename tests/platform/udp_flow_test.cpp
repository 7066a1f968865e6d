/*
 * Takes one UDP flow from its first delivery through a rule for the normal route to its closing.
 * The flow's route reports are gathered as texts in one list, where an empty route reads "queue",
 * so the test sees what was reported, in which order and how often.
 */
#include "platform/interception/udp_flow.h"

#include <gmock/gmock.h>

namespace tavoro::platform {
namespace {

using testing::ElementsAre;
using testing::Pair;
using Delivery = UDPFlow::Delivery;

const NWEndpoint application = NWEndpoint::parse("192.0.2.2", 40000).value();
const NWEndpoint first = NWEndpoint::parse("203.0.113.10", 443).value();
const NWEndpoint second = NWEndpoint::parse("2001:db8::10", 443).value();
const NWEndpoint third = NWEndpoint::parse("203.0.113.12", 443).value();
const NWEndpoint relayed = NWEndpoint::parse("203.0.113.11", 443).value();

Delivery deliverTo(UDPFlow& flow, const NWEndpoint& destination) {
  return flow.deliver({.tuple = {application, destination}});
}

std::string routeName(std::optional<DatagramRoute> route) {
  if (!route) return "queue";
  return *route == DatagramRoute::normalRoute ? "normal route" : "worker";
}

TEST(UDPFlow, RoutesEachDestinationPastTheQueueOnceAndStopsWhenClosed) {
  std::vector<std::pair<std::string, std::string>> routes;
  UDPFlow flow({}, application, nullptr, [&](const NWEndpoint& to, std::optional<DatagramRoute> route) {
    routes.emplace_back(to.description(), routeName(route));
  });
  EXPECT_EQ(deliverTo(flow, first), Delivery::kept);
  std::vector<NWEndpoint> asked;
  // The rule refuses `relayed` alone and notes each question, so that `asked` shows which answers
  // the flow remembers.
  flow.leaveToNormalRoute([&](const NWEndpoint& to) {
    asked.push_back(to);
    return to != relayed;
  });
  // What was delivered before stays with the flow, as does what the rule keeps, which it is asked once.
  for (const NWEndpoint& to : {first, relayed, relayed}) EXPECT_EQ(deliverTo(flow, to), Delivery::kept);
  // The second delivery to `second` repeats the first answer, with no new question and no new
  // route report.
  for (const NWEndpoint& to : {second, second, third})
    EXPECT_EQ(deliverTo(flow, to), Delivery::takesNormalRoute);
  EXPECT_THAT(asked, ElementsAre(relayed, second, third));
  EXPECT_THAT(routes, ElementsAre(Pair(first.description(), "worker"), Pair(relayed.description(), "worker"),
                                  Pair(second.description(), "normal route"),
                                  Pair(third.description(), "normal route")));

  routes.clear();
  flow.closeRead(std::nullopt);
  // Closing takes back each route once, in no fixed order.
  EXPECT_THAT(routes, testing::UnorderedElementsAre(
                          Pair(first.description(), "queue"), Pair(relayed.description(), "queue"),
                          Pair(second.description(), "queue"), Pair(third.description(), "queue")));
  // After closing, a new rule changes nothing: the delivery is refused and no fifth report
  // follows.
  flow.leaveToNormalRoute([](const NWEndpoint&) { return true; });
  EXPECT_EQ(deliverTo(flow, second), Delivery::closed);
  EXPECT_EQ(routes.size(), 4);
}

}  // namespace
}  // namespace tavoro::platform
