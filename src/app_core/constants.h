#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "stores/crypto_service.h"
#include "strings/localizable.h"

namespace tavoro::app_core {

/// The parameters of the challenge between the application and its widget.
struct CryptoConstants {
  static constexpr auto widgetChallengeKeyType = stores::CryptoService::KeyType::rsa;
  /// In bits.
  static constexpr int widgetChallengeKeyWidth = 2048;
  static inline std::atomic widgetChallengeAlgorithm =
      stores::CryptoService::Algorithm::rsaSignatureMessagePKCS1v15SHA256;
};

/// What the servers of a plan's tier are called.
inline std::string serverTierName(std::int64_t tier) {
  if (tier == 0) return Localizable::freeServers();
  return tier == 2 ? Localizable::plusServers() : Localizable::testServers();
}

}  // namespace tavoro::app_core
