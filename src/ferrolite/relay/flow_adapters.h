#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/network_extension/app_proxy_flow.h"

// One set of flow operations on every system version: the typed ones from 15.0 on, and before that the older
// ones, found by name. The version is tested on each call. A flow must outlive the task that it is given to.
namespace tavoro::ferrolite {

/// Datagrams as the older operations pass them: each element a `LegacyDatagram` with the keys "data" and
/// "remoteEndpoint".
using LegacyDatagramArray = std::vector<std::any>;
using LegacyDatagram = std::map<std::string, std::any>;

std::optional<platform::NWEndpoint> universalRemoteEndpoint(const platform::NEAppProxyTCPFlow& flow);
std::optional<platform::NWEndpoint> universalLocalEndpoint(const platform::NEAppProxyUDPFlow& flow);

Task<Result<>> universalOpen(platform::NEAppProxyFlow& flow,
                             std::optional<platform::NWEndpoint> localEndpoint);

/// An empty batch is the end of the flow.
Task<Result<std::vector<platform::Datagram>>> universalReadDatagrams(platform::NEAppProxyUDPFlow& flow);

Task<Result<>> universalWriteDatagrams(platform::NEAppProxyUDPFlow& flow,
                                       std::vector<platform::Datagram> datagrams);

}  // namespace tavoro::ferrolite
