#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavoro::foundation {

enum class IPv4Validator { valid, invalid };
enum class IPv6Validator { valid, invalid };

/// Valid in the form of four decimal numbers only.
IPv4Validator validateIPv4(std::string_view location);
IPv6Validator validateIPv6(std::string_view location);

/// An address with its last number or group set to zero.
struct TruncatedIp {
  /// Nothing for a text with neither a dot nor a colon.
  static std::optional<TruncatedIp> make(std::string_view ip);

  std::string value;
};

}  // namespace tavoro::foundation
