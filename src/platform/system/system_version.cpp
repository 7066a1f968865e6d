#include "platform/system/system_version.h"

#include "platform/dependencies/dependencies.h"

namespace tavoro::platform {

bool isSystemVersionAtLeast(OperatingSystemVersion version) {
  return dependency<SystemVersionKey>() >= version;
}

}  // namespace tavoro::platform
