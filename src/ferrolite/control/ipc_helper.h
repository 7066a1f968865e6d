#pragma once

#include <string>

#include "platform/bundle/bundle.h"

namespace tavoro::ferrolite {

/// The names of the XPC services. An Info.plist that lacks one is a broken installation, and stops the
/// process.
struct IPCHelper {
  /// The extension's own control service.
  static std::string extensionMachServiceName(const platform::Bundle& bundle = platform::Bundle::main());

  /// The tunnel extension's service.
  static std::string tunnelMachServiceName(const platform::Bundle& bundle = platform::Bundle::main());
};

}  // namespace tavoro::ferrolite
