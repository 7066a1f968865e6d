#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/connection_spec.h"
#include "platform/runtime/time.h"

namespace tavoro::domain {

/// One entry of the user's list of recent connections.
struct RecentConnection {
  std::optional<platform::Date> pinnedDate;
  bool underMaintenance = false;
  platform::Date connectionDate;
  ConnectionSpec connection;

  /// The fastest server, connected to just now.
  static RecentConnection defaultFastest();
  /// For previews: seven entries, each under maintenance or not at random.
  static std::vector<RecentConnection> sampleData();

  bool pinned() const { return pinnedDate.has_value(); }
  bool notPinned() const { return !pinned(); }

  /// The entry's identity in a list: the same exactly when `connection` is.
  std::string id() const;

  static void codingFields(auto& self, auto& field) {
    field("pinnedDate", self.pinnedDate);
    field("underMaintenance", self.underMaintenance);
    field("connectionDate", self.connectionDate);
    field("connection", self.connection);
  }
  bool operator==(const RecentConnection&) const = default;
  std::size_t hashValue() const;
};

}  // namespace tavoro::domain
