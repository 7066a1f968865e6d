#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/notifications/notification_center.h"
#include "platform/runtime/async_stream.h"

namespace tavoro::foundation {

/// A notification with one payload:
///
///     struct CountChanged {
///       static constexpr std::string_view name = "tavorovpn.count-changed";
///       int data;
///     };
template <class N>
concept TypedNotification =
    std::convertible_to<decltype(N::name), std::string_view> && std::copy_constructible<decltype(N::data)>;

inline constexpr std::string_view notificationDataKey = "tavorovpn.notificationcenter.notificationdata";

namespace detail {
/// The payload when it has that type; otherwise null, after a runtime issue.
const std::any* payload(const platform::Notification& notification, const std::type_info& type);
}  // namespace detail

template <TypedNotification N>
void post(const platform::NotificationCenter& center, const N& notification, const void* sender = nullptr) {
  platform::Notification untyped{.name = std::string(N::name), .sender = sender};
  untyped.userInfo.emplace(notificationDataKey, std::make_any<decltype(N::data)>(notification.data));
  center.post(untyped);
}

/// A notification of that name without such a payload is skipped, as a runtime issue.
template <TypedNotification N>
platform::NotificationToken addObserver(const platform::NotificationCenter& center,
                                        std::function<void(const decltype(N::data)&)> handler,
                                        platform::ObserverOptions options = {}) {
  using Payload = decltype(N::data);
  auto unwrap = [handler = std::move(handler)](const platform::Notification& notification) {
    if (const std::any* data = detail::payload(notification, typeid(Payload)))
      handler(std::any_cast<const Payload&>(*data));
  };
  return center.addObserver(N::name, std::move(unwrap), std::move(options));
}

/// One token for each name, in order.
[[nodiscard]] std::vector<platform::NotificationToken> addObservers(
    const platform::NotificationCenter& center, const std::vector<std::string_view>& names,
    const platform::NotificationCenter::Handler& handler, const platform::ObserverOptions& options = {});

/// The payloads posted from now on, by any sender, until the stream is dropped or its reader cancelled.
template <TypedNotification N>
platform::AsyncStream<decltype(N::data)> notifications(const platform::NotificationCenter& center) {
  auto [stream, continuation] = platform::AsyncStream<decltype(N::data)>::make();
  auto token = addObserver<N>(center, [sink = continuation](const auto& data) { sink.yield(data); });
  continuation.onTermination([token = std::move(token)] {});
  return std::move(stream);
}

}  // namespace tavoro::foundation
