#pragma once

#include "ferrolite/control/xpc_base_service.h"

namespace tavoro::ferrolite {

/// The extension's control service.
class IPCFerroliteService final : public XPCBaseService {
 public:
  using XPCBaseService::XPCBaseService;

  /// The newest archive and the current log file, up to the line that records this request; nothing when
  /// there is neither, or they can't be read.
  Task<std::optional<platform::Data>> getLogs() override;
};

}  // namespace tavoro::ferrolite
