#pragma once

#include <functional>
#include <vector>

#include "app_core/clients/dependency_client.h"
#include "app_core/storage/ordered_set.h"
#include "domain/recent_connection.h"
#include "platform/error/runtime_issue.h"

namespace tavoro::app_core {

using RecentConnections = OrderedSet<domain::RecentConnection>;

/// One list for each user, in the key-value storage. A failure, as with nobody signed in, is only logged.
struct RecentsStorageImplementation {
  /// Empty on failure.
  static RecentConnections readFromStorage();
  /// Has the widgets reloaded, also on failure.
  static void saveToStorage(const RecentConnections& collection);
};

/// The signed-in user's recent connections. An operation that is not supplied is reported as unimplemented.
struct RecentsStorage : DependencyClient<RecentsStorage> {
  std::function<RecentConnections()> readFromStorage = [] {
    platform::reportUnimplemented("RecentsStorage.readFromStorage");
    return RecentConnections();
  };
  std::function<void(const RecentConnections&)> saveToStorage = [](const RecentConnections&) {
    platform::reportUnimplemented("RecentsStorage.saveToStorage");
  };

  /// Always reads `array`, and saves nothing.
  static RecentsStorage withElements(const std::vector<domain::RecentConnection>& array);

  static RecentsStorage builtInValue();
  static RecentsStorage testValue() { return withElements({}); }
  static RecentsStorage previewValue() { return withElements(domain::RecentConnection::sampleData()); }
};

}  // namespace tavoro::app_core
