/*
 * Turns a failure to enable a system extension into an alert. `from` filters out unrelated errors,
 * and the constructor places the specific text from `reasonFor` inside the general description.
 */
#include "app_core/alerts/system_extension_alerts.h"

namespace tavoro::app_core {
namespace {

std::string reasonFor(OSSystemExtensionError error) {
  using enum OSSystemExtensionError::Code;
  switch (error.code) {
    case unsupportedParentBundleLocation:
      return Localizable::sysexErrorDescriptionSubcaseBadLocation();
    case codeSignatureInvalid:
      return Localizable::sysexErrorDescriptionSubcaseCodeSignatureInvalid();
    case forbiddenBySystemPolicy:
      return Localizable::sysexErrorDescriptionSubcaseForbiddenBySystemPolicy();
    case authorizationRequired:
      return Localizable::sysexErrorDescriptionSubcaseAuthorizationRequired();
    // Codes without a text of their own end up here and remain distinguishable by their code
    // string.
    default:
      return Localizable::sysexErrorDescriptionSubcaseDefault(asTavoroVPNError(error.code).errorCodeString());
  }
}

}  // namespace

// Callers must check the result before they push it, as an error of another type gives null rather
// than a general alert.
std::shared_ptr<SysexInstallingErrorAlert> SysexInstallingErrorAlert::from(const Error& error) {
  const auto* extensionError = error.as<OSSystemExtensionError>();
  return extensionError != nullptr ? std::make_shared<SysexInstallingErrorAlert>(*extensionError) : nullptr;
}

SysexInstallingErrorAlert::SysexInstallingErrorAlert(OSSystemExtensionError error)
    : SystemAlert({.title = Localizable::sysexCannotEnable(),
                   .message = Localizable::sysexErrorDescription(reasonFor(error)),
                   .actions = {cancel(Localizable::ok())}}) {}

}  // namespace tavoro::app_core
