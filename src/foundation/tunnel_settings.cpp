/*
 * Reads and writes a few named entries in a tunnel's provider configuration, which is held as a
 * shared, constant JSON object. Reads look in a copy of it, or in an empty object when there is
 * none. Writes change such a copy and put it in the tunnel as a new object, so a holder of the
 * former pointer sees no change. Backup and restore move the entries as raw JSON, without a check
 * of their types.
 */
#include "foundation/tunnel_settings.h"

#include "foundation/dictionary.h"

namespace tavoro::foundation {

namespace {

constexpr const char* logicalIdKey = "TVPNLogicalID";
constexpr const char* formerLogicalIdKey = "TVPNServerID";
constexpr const char* serverIpIdKey = "TVPNServerIpID";
constexpr const char* uidKey = "UID";
constexpr const char* wgProtocolKey = "wg-protocol";
constexpr const char* conflictRefreshKey = "ShouldForceConflictRefresh";

// The `contains` check is needed because the JSON library's const `[]` must not be given a missing
// key. A `from` that is no object contains nothing, so `into` comes back as it was.
Dictionary copyingCustomSettings(const Dictionary& from, Dictionary into) {
  for (const char* key : {logicalIdKey, serverIpIdKey, uidKey, wgProtocolKey, conflictRefreshKey}) {
    if (from.contains(key)) into[key] = from[key];
  }
  return into;
}

}  // namespace

Dictionary TunnelSettings::configuration() const {
  const auto& stored = tunnel_.providerConfiguration;
  return stored && stored->is_object() ? *stored : Dictionary::object();
}

void TunnelSettings::setConfiguration(Dictionary configuration) {
  tunnel_.providerConfiguration = std::make_shared<const Dictionary>(std::move(configuration));
}

template <class T>
void TunnelSettings::write(const char* key, const std::optional<T>& value) {
  Dictionary changed = configuration();
  changed.erase(key);
  if (value) changed[key] = *value;
  setConfiguration(std::move(changed));
}

std::optional<std::string> TunnelSettings::connectedLogicalId() const {
  // The former key also serves when the newer entry is there but isn't a string.
  return string(configuration(), logicalIdKey).or_else([&] {
    return string(configuration(), formerLogicalIdKey);
  });
}

void TunnelSettings::setConnectedLogicalId(const std::optional<std::string>& value) {
  write(logicalIdKey, value);
}

std::optional<std::string> TunnelSettings::connectedServerIpId() const {
  return string(configuration(), serverIpIdKey);
}

void TunnelSettings::setConnectedServerIpId(const std::optional<std::string>& value) {
  write(serverIpIdKey, value);
}

std::optional<std::uint32_t> TunnelSettings::appUid() const {
  const auto number = int_(configuration(), uidKey);
  // Without the range check, -1 or 4294967296 would wrap round to the uid of some other app.
  if (!number || !std::in_range<std::uint32_t>(*number)) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

void TunnelSettings::setAppUid(std::optional<std::uint32_t> value) {
  write(uidKey, value);
}

std::optional<std::string> TunnelSettings::wgProtocol() const {
  return string(configuration(), wgProtocolKey);
}

void TunnelSettings::setWgProtocol(const std::optional<std::string>& value) {
  write(wgProtocolKey, value);
}

bool TunnelSettings::featureFlagShouldForceConflictRefresh() const {
  return bool_(configuration(), conflictRefreshKey, false);
}

void TunnelSettings::setFeatureFlagShouldForceConflictRefresh(bool value) {
  // The optional holds a value even for false, so false is stored as an entry and not removed.
  write(conflictRefreshKey, std::optional(value));
}

Dictionary TunnelSettings::backupCustomSettings() {
  // This changes nothing for a tunnel that has an object, but puts an empty one in place of a
  // missing or malformed configuration.
  setConfiguration(configuration());
  return copyingCustomSettings(configuration(), Dictionary::object());
}

void TunnelSettings::restoreCustomSettings(const Dictionary& backup) {
  setConfiguration(copyingCustomSettings(backup, configuration()));
}

}  // namespace tavoro::foundation
