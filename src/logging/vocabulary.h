#pragma once

#include <optional>
#include <string_view>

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

/// The metadata keys that carry the two.
enum class MetaKey { category, event };

std::string_view rawValue(Category category);
std::string_view rawValue(Event event);
std::string_view rawValue(MetaKey key);

/// The `Category`, `Event` or `MetaKey` whose raw value is exactly `text`.
template <class Word>
std::optional<Word> fromRawValue(std::string_view text);

}  // namespace tavoro::logging
