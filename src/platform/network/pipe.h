#pragma once

#include <cstddef>
#include <optional>

#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// A buffer in the kernel, through which bytes pass from socket to socket without being copied.
struct Pipe {
  /// An empty pipe, or nothing when descriptors have run out.
  static std::optional<Pipe> acquire();

  /// Keeps a few empty pipes for the next `acquire`.
  static void recycle(Pipe pipe);

  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

}  // namespace tavoro::platform
