#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "transport/server_config.h"
#include "transport/session.h"

namespace tavoro::transport {

/// Asks the deployment's resolvers in turn, until one knows proxy domains. Hands them back as
/// "https://host[:port]", or none. The query tells nothing about the user.
void lookUpProxies(std::shared_ptr<Session> session, ServerConfig config,
                   std::function<void(std::vector<std::string> proxies)> completion);

}  // namespace tavoro::transport
