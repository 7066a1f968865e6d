#include "platform/xpc/service_address.h"

#include "platform/dependencies/dependencies.h"

namespace tavoro::platform {

std::filesystem::path xpcSocketPath(std::string_view machServiceName) {
  return dependency<XPCServiceFolderKey>() / machServiceName;
}

}  // namespace tavoro::platform
