#pragma once

#include <memory>

#include "app_core/alerts/system_alert.h"
#include "app_core/system_extension_error.h"
#include "strings/localizable.h"

// The outcomes of enabling the system extensions.
namespace tavoro::app_core {

struct SysexEnabledAlert : SystemAlert {
  SysexEnabledAlert()
      : SystemAlert({.title = Localizable::sysexEnabledTitle(),
                     .message = Localizable::sysexEnabledDescription(),
                     .isError = false}) {}
};

struct SysexInstallingErrorAlert : SystemAlert {
  /// Null unless `error` is an `OSSystemExtensionError`.
  static std::shared_ptr<SysexInstallingErrorAlert> from(const Error& error);

  explicit SysexInstallingErrorAlert(OSSystemExtensionError error);
};

}  // namespace tavoro::app_core
