/*
 * Builds fixed answers to use in place of the live rule, all through one helper that pairs an
 * answer with a recorder that does nothing.
 */
#include "app_core/clients/server_change_authorizer.h"

#include <limits>

#include "platform/runtime/clock.h"

namespace tavoro::app_core {
namespace {

using namespace std::chrono_literals;

constexpr platform::Date distantFuture = std::chrono::sys_days(4001y / 1 / 1);

ServerChangeAuthorizer answering(std::function<ServerChangeAuthorizer::ServerChangeAvailability()> answer) {
  return {.serverChangeAvailability = std::move(answer), .registerServerChangeAtDate = [](platform::Date) {}};
}

}  // namespace

ServerChangeAuthorizer ServerChangeAuthorizer::availableValue() {
  return answering([] { return Available(); });
}

ServerChangeAuthorizer ServerChangeAuthorizer::testValue() {
  return answering([] {
    return Unavailable{
        .until = distantFuture, .duration = std::numeric_limits<double>::infinity(), .exhaustedSkips = true};
  });
}

ServerChangeAuthorizer ServerChangeAuthorizer::previewValue() {
  return answering([] {
    // The clock is read at each call, so the end stays an hour ahead. Of 7200 seconds, 3600 are
    // left, and the wait looks half over.
    return Unavailable{.until = platform::currentDate() + 1h, .duration = 7200, .exhaustedSkips = true};
  });
}

}  // namespace tavoro::app_core
