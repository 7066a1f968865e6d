/*
 * Stores the recent connections as one value under a key that contains the user's identifier. The
 * key is worked out at each read and save, so the same client follows a change of user. Errors end
 * here: a read then gives an empty list, and a save goes on to reload the widgets.
 */
#include "app_core/storage/recents_storage.h"

#include "app_core/log.h"
#include "platform/widgets/widget_center.h"
#include "stores/auth_keychain.h"
#include "stores/storage.h"

namespace tavoro::app_core {
namespace {

using logging::Category;
using platform::dependency;

std::string storageKey() {
  const std::optional<std::string> userId = dependency<stores::AuthKeychainHandleDependencyKey>()->userId();
  // Callers must make the key inside their try block, which turns a missing user into a logged
  // failure.
  if (!userId) throw Error("RecentsStorageImplementation.Error", 1, "Couldn't retrieve UserID");
  return "RecentConnections" + *userId;
}

}  // namespace

RecentConnections RecentsStorageImplementation::readFromStorage() {
  try {
    // A user with nothing stored gets an empty list without a log entry.
    return dependency<stores::StorageKey>()
        ->get<RecentConnections>(storageKey())
        .value_or(RecentConnections());
  } catch (const Error& error) {
    log.error({.category = Category::persistence}, "Failed to decode recent connections with error: {}",
              error.localizedDescription());
    return {};
  }
}

void RecentsStorageImplementation::saveToStorage(const RecentConnections& collection) {
  try {
    dependency<stores::StorageKey>()->set(collection, storageKey());
  } catch (const Error& error) {
    log.error({.category = Category::persistence},
              "Failed to save recent connections to storage with error: {}", error.localizedDescription());
  }
  platform::reloadAllWidgetTimelines();
}

RecentsStorage RecentsStorage::withElements(const std::vector<domain::RecentConnection>& array) {
  // The set is built once, dropping repetitions, and each read returns a copy of it.
  return {.readFromStorage = [set = RecentConnections(array)] { return set; },
          .saveToStorage = [](const RecentConnections&) {}};
}

RecentsStorage RecentsStorage::builtInValue() {
  return {.readFromStorage = RecentsStorageImplementation::readFromStorage,
          .saveToStorage = RecentsStorageImplementation::saveToStorage};
}

}  // namespace tavoro::app_core
