#include "platform/network/connection.h"

namespace tavoro::platform {

NWConnectionFactoryKey::Value NWConnectionFactoryKey::liveValue() {
  return {};
}

}  // namespace tavoro::platform
