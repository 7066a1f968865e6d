#include "logging/collection/device_info.h"

#include <algorithm>

#include <fmt/core.h>
#include <openssl/sha.h>

#include "platform/bundle/bundle.h"
#include "platform/host/hardware.h"
#include "platform/system/system_version.h"

namespace tavoro::logging {

std::optional<platform::UUID> deviceIdentifier() {
  const std::optional<platform::Data> address = platform::primaryHardwareAddress();
  if (!address) return std::nullopt;
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  ::SHA256(address->data(), address->size(), digest.data());

  platform::UUID id;
  std::copy_n(digest.begin(), id.bytes.size(), id.bytes.begin());
  id.bytes[6] = (id.bytes[6] & 0x0f) | 0x50;  // version 5
  id.bytes[8] = (id.bytes[8] & 0x3f) | 0x80;
  return id;
}

std::string deviceIdentifierString() {
  const std::optional<platform::UUID> id = deviceIdentifier();
  return id ? id->uuidString() : "";
}

std::string modelName() {
  return platform::hardwareModelName();
}

std::string debugInfoString() {
  const auto version = platform::dependency<platform::SystemVersionKey>();
  const auto info = [](std::string_view key) {
    return platform::Bundle::main().infoString(key).value_or("");
  };
  return fmt::format("pf=macOS; os={}.{}.{}; hw={}; pd={}; vn={} ({}); id={}", version.majorVersion,
                     version.minorVersion, version.patchVersion, modelName(), info("CFBundleName"),
                     info("CFBundleShortVersionString"), info("CFBundleVersion"), deviceIdentifierString());
}

}  // namespace tavoro::logging
