/*
 * Defines the counters for permission answers, received notifications and token registrations,
 * each of which turns its enumerators into an event.
 */
#pragma once

#include "telemetry/counter.h"
#include "telemetry/shared_labels.h"

// Counters of push notifications.
namespace tavoro::telemetry {

inline constexpr Counter<PushNotificationsPermissionsResponse> pushNotificationsPermissionsRequested{
    "ios_core_pushNotifications_permission_requested_total", {"result"}};
// The result comes first and the application status second, in the order of the keys.
inline constexpr Counter<PushNotificationsReceivedResult, ApplicationStatus> pushNotificationsReceived{
    "ios_core_pushNotifications_received_total", {"result", "application_status"}};
inline constexpr Counter<PushNotificationsHTTPResponseCodeStatus> pushNotificationsTokenRegistered{
    "ios_core_pushNotifications_token_registration_total"};

}  // namespace tavoro::telemetry
