#include "domain/app_event.h"

#include <fmt/core.h>

#include "platform/error/runtime_issue.h"
#include "platform/runtime/async_stream.h"

namespace tavoro::domain {
namespace {

using platform::Notification;
using platform::NotificationCenter;

constexpr std::string_view nameSuffix = "VPNAppNotification";

}  // namespace

std::string name(AppEvent event) {
  return std::string(rawValue(event)).append(nameSuffix);
}

std::optional<AppEvent> appEventFromName(std::string_view name) {
  if (name.ends_with(nameSuffix)) name.remove_suffix(nameSuffix.size());
  const auto event = fromRawValue<AppEvent>(name);
  if (!event) platform::reportIssue(fmt::format("Expected AppEvent object with rawValue: {}, got nil", name));
  return event;
}

void post(AppEvent event, std::any object, Notification::UserInfo userInfo, const void* sender) {
  NotificationCenter::default_().post({name(event), sender, std::move(object), std::move(userInfo)});
}

platform::NotificationToken subscribe(AppEvent event, NotificationCenter::Handler handler,
                                      platform::ObserverOptions options) {
  return NotificationCenter::default_().addObserver(name(event), std::move(handler), std::move(options));
}

platform::AsyncStream<Notification> publisher(AppEvent event) {
  auto [stream, continuation] = platform::AsyncStream<Notification>::make();
  auto token = subscribe(event, [sink = continuation](const Notification& posted) { sink.yield(posted); });
  continuation.onTermination([token = std::move(token)] {});
  return std::move(stream);
}

void AppEventObserver::subscribe(const std::vector<AppEvent>& events,
                                 const NotificationCenter::Handler& handler) {
  for (const AppEvent event : events) tokens_.emplace(event, domain::subscribe(event, handler));
}

}  // namespace tavoro::domain
