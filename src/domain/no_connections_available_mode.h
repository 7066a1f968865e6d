#pragma once

namespace tavoro::domain {

/// Why the user has nothing to connect to.
enum class NoConnectionsAvailableMode { noServers, loadingError, connectionsDisabled };

}  // namespace tavoro::domain
