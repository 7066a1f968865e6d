#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/raw_value.h"
#include "platform/notifications/notification_center.h"

namespace tavoro::platform {
template <class T>
class AsyncStream;
}

namespace tavoro::domain {

/// An application-wide event. It travels through the default notification center; any thread may post or
/// subscribe.
enum class AppEvent {
  activeConnectionChanged,
  activeServerTypeChanged,
  connectionStateChanged,
  hasConnected,
  appStateManagerStateChange,
  appStateManagerDisplayStateChange,
  needsReconnect,
  excludeLocalNetworks,
  vpnProtocol,
  smartProtocol,
  vpnPacer,
  blockwell,
  telemetryUsageData,
  telemetryCrashReports,
  userIp,
  profileContentChanged,
  profileStorageChanged,
  natType,
  safeMode,
  orrery,
  ferrolite,
  portForwarding,
  portForwardingNotifications,
  announcementStorageContent,
  credentialsChanged,
  userDelinquent,
  planChanged,
  featureFlags,
  sessionManagerDataReloaded,
  sessionManagerSessionChanged,
  sessionManagerSessionRefreshed,
  urlActivationRefresh,
  userInitiatedVPNChange,
  upsellAlertWasDisplayed,
  userEngagedWithUpsellAlert,
  userCompletedUpsellAlertJourney,
  userWasDisplayedAnnouncement,
  userEngagedWithAnnouncement,
  earlyAccess,
  systemExtensionTourCancelled,
  systemExtensionsAllInstalled,
  clearingApplicationData,
};

constexpr auto rawValues(AppEvent) {
  using enum AppEvent;
  return platform::rawTexts<AppEvent>({
      {activeConnectionChanged, "activeConnectionChanged"},
      {activeServerTypeChanged, "activeServerTypeChanged"},
      {connectionStateChanged, "connectionStateChanged"},
      {hasConnected, "hasConnected"},
      {appStateManagerStateChange, "appStateManagerStateChange"},
      {appStateManagerDisplayStateChange, "appStateManagerDisplayStateChange"},
      {needsReconnect, "needsReconnect"},
      {excludeLocalNetworks, "excludeLocalNetworks"},
      {vpnProtocol, "vpnProtocol"},
      {smartProtocol, "smartProtocol"},
      {vpnPacer, "vpnPacer"},
      {blockwell, "blockwell"},
      {telemetryUsageData, "telemetryUsageData"},
      {telemetryCrashReports, "telemetryCrashReports"},
      {userIp, "userIp"},
      {profileContentChanged, "profileContentChanged"},
      {profileStorageChanged, "profileStorageChanged"},
      {natType, "natType"},
      {safeMode, "safeMode"},
      {orrery, "orrery"},
      {ferrolite, "ferrolite"},
      {portForwarding, "portForwarding"},
      {portForwardingNotifications, "portForwardingNotifications"},
      {announcementStorageContent, "announcementStorageContent"},
      {credentialsChanged, "credentialsChanged"},
      {userDelinquent, "userDelinquent"},
      {planChanged, "planChanged"},
      {featureFlags, "featureFlags"},
      {sessionManagerDataReloaded, "sessionManagerDataReloaded"},
      {sessionManagerSessionChanged, "sessionManagerSessionChanged"},
      {sessionManagerSessionRefreshed, "sessionManagerSessionRefreshed"},
      {urlActivationRefresh, "urlActivationRefresh"},
      {userInitiatedVPNChange, "userInitiatedVPNChange"},
      {upsellAlertWasDisplayed, "upsellAlertWasDisplayed"},
      {userEngagedWithUpsellAlert, "userEngagedWithUpsellAlert"},
      {userCompletedUpsellAlertJourney, "userCompletedUpsellAlertJourney"},
      {userWasDisplayedAnnouncement, "userWasDisplayedAnnouncement"},
      {userEngagedWithAnnouncement, "userEngagedWithAnnouncement"},
      {earlyAccess, "earlyAccess"},
      {systemExtensionTourCancelled, "systemExtensionTourCancelled"},
      {systemExtensionsAllInstalled, "systemExtensionsAllInstalled"},
      {clearingApplicationData, "clearingApplicationData"},
  });
}

/// The name of the event's notification.
std::string name(AppEvent event);

/// Also takes a bare raw value. A name that is no event's is a runtime issue.
std::optional<AppEvent> appEventFromName(std::string_view name);

/// `sender` is only for the subscribers that ask for one.
void post(AppEvent event, std::any object = {}, platform::Notification::UserInfo userInfo = {},
          const void* sender = nullptr);

platform::NotificationToken subscribe(AppEvent event, platform::NotificationCenter::Handler handler,
                                      platform::ObserverOptions options = {});

/// The event's notifications from now on, until the stream is dropped or its reader cancelled.
platform::AsyncStream<platform::Notification> publisher(AppEvent event);

/// The subscriptions of an object that follows several events, which end with it. Not for use by two threads
/// at once.
class AppEventObserver {
 public:
  void subscribe(const std::vector<AppEvent>& events, const platform::NotificationCenter::Handler& handler);
  void unsubscribe(AppEvent event) { tokens_.erase(event); }

 private:
  std::multimap<AppEvent, platform::NotificationToken> tokens_;
};

}  // namespace tavoro::domain
