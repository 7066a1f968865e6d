#include "platform/system/memory.h"

#include <malloc.h>

namespace tavoro::platform {

void returnFreeMemory() {
  ::malloc_trim(0);
}

}  // namespace tavoro::platform
