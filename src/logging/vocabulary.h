/*
 * Fixes the words that log entries may use for their subject, their event and the metadata keys
 * that carry both. Code works with the enumerators, and `rawValues` pairs them with the texts that
 * stand for them. The overloads sit in the namespace of their enums, so generic code can reach
 * them by argument-dependent lookup with a value of the enum. A new enumerator needs a row in the
 * matching table as well.
 */
#pragma once

#include "platform/coding/raw_value.h"

namespace tavoro::logging {

/// The part of the system that an entry is about.
enum class Category {
  connection,
  connectionConnect,
  connectionDisconnect,
  localAgent,
  ui,
  user,
  userCert,
  userPlan,
  api,
  net,
  protocol,
  app,
  appUpdate,
  os,
  settings,
  keychain,
  iap,
  persistence,
  sysex,
  ipc,
  review,
  core,
  telemetry
};

// The parameter has no name because its value is not read: its type alone picks the overload.
constexpr auto rawValues(Category) {
  using enum Category;
  // The texts can't be derived from the names: `keychain` is "secure_store" and `iap` is
  // "in_app_purchase". A dot marks a narrower category, so a search for the prefix "conn" also
  // finds "conn.connect".
  return platform::rawTexts<Category>({
      {connection, "conn"},
      {connectionConnect, "conn.connect"},
      {connectionDisconnect, "conn.disconnect"},
      {localAgent, "local_agent"},
      {ui, "ui"},
      {user, "user"},
      {userCert, "user_cert"},
      {userPlan, "user_plan"},
      {api, "api"},
      {net, "net"},
      {protocol, "protocol"},
      {app, "app"},
      {appUpdate, "app.update"},
      {os, "os"},
      {settings, "settings"},
      {keychain, "secure_store"},
      {iap, "in_app_purchase"},
      {persistence, "persistence"},
      {sysex, "sysex"},
      {ipc, "ipc"},
      {review, "review"},
      {core, "core"},
      {telemetry, "telemetry"},
  });
}

/// What happened there.
enum class Event {
  current,
  stateChange,
  error,
  trigger,
  scan,
  scanFailed,
  scanResult,
  start,
  connected,
  serverSelected,
  switchFailed,
  log,
  status,
  connect,
  disconnect,
  refresh,
  revoked,
  newCertificate,
  refreshError,
  scheduleRefresh,
  change,
  maxSessionsReached,
  request,
  response,
  networkUnavailable,
  networkChanged,
  processStart,
  crash,
  updateCheck,
  info
};

constexpr auto rawValues(Event) {
  using enum Event;
  // Mostly the name in snake case, but `newCertificate` is "new_cert", so a renamed enumerator
  // need not change its text.
  return platform::rawTexts<Event>({
      {current, "current"},
      {stateChange, "state_change"},
      {error, "error"},
      {trigger, "trigger"},
      {scan, "scan"},
      {scanFailed, "scan_failed"},
      {scanResult, "scan_result"},
      {start, "start"},
      {connected, "connected"},
      {serverSelected, "server_selected"},
      {switchFailed, "switch_failed"},
      {log, "log"},
      {status, "status"},
      {connect, "connect"},
      {disconnect, "disconnect"},
      {refresh, "refresh"},
      {revoked, "revoked"},
      {newCertificate, "new_cert"},
      {refreshError, "refresh_error"},
      {scheduleRefresh, "schedule_refresh"},
      {change, "change"},
      {maxSessionsReached, "max_sessions_reached"},
      {request, "request"},
      {response, "response"},
      {networkUnavailable, "network_unavailable"},
      {networkChanged, "network_changed"},
      {processStart, "process_start"},
      {crash, "crash"},
      {updateCheck, "update_check"},
      {info, "info"},
  });
}

/// The metadata keys that carry the two.
enum class MetaKey { category, event };

constexpr auto rawValues(MetaKey) {
  return platform::rawTexts<MetaKey>({{MetaKey::category, "category"}, {MetaKey::event, "event"}});
}

}  // namespace tavoro::logging
