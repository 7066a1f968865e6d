/*
 * Supplies the defaults for storage endpoints that nobody has set. A getter reports the call and
 * goes on with a fixed value, while a setter throws, so that a lost write cannot pass for a saved
 * one.
 */
#include "app_core/clients/settings_storage.h"

#include "platform/error/runtime_issue.h"

namespace tavoro::app_core {

Task<domain::ConnectionProtocol> SettingsStorage::Unimplemented::getConnectionProtocol() {
  platform::reportUnimplemented("SettingsStorage.getConnectionProtocol");
  co_return domain::SmartProtocol();
}

Task<void> SettingsStorage::Unimplemented::setConnectionProtocol(domain::ConnectionProtocol) {
  // Raised inside the coroutine, so the failure goes to the task's promise.
  co_return failAsUnimplemented("SettingsStorage", "setConnectionProtocol");
}

Task<domain::BlockwellType> SettingsStorage::Unimplemented::getBlockwell() {
  platform::reportUnimplemented("SettingsStorage.getBlockwell");
  co_return domain::BlockwellType::off;
}

Task<void> SettingsStorage::Unimplemented::setBlockwell(domain::BlockwellType) {
  co_return failAsUnimplemented("SettingsStorage", "setBlockwell");
}

SettingsStorage::EnvironmentSettings SettingsStorage::Unimplemented::getEnvironment() {
  platform::reportUnimplemented("SettingsStorage.getEnvironment");
  return EnvironmentSettings::empty();
}

void SettingsStorage::Unimplemented::setEnvironment(const EnvironmentSettings&) {
  // This is no coroutine, so the failure leaves through the call itself.
  failAsUnimplemented("SettingsStorage", "setEnvironment");
}

}  // namespace tavoro::app_core
