#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/error/error.h"
#include "platform/system/data.h"

// On the wire a message is its length and then its values, of which the first is the selector. A value is one
// byte for its kind (0 none, 1 false, 2 true, 3 text, 4 data); a text or data goes on with its length and its
// bytes. A length is four bytes, most significant first.
namespace tavoro::platform {

using XPCValue = std::variant<std::monostate, bool, std::string, Data>;

/// A request, or the reply to one. A reply repeats the selector and has one argument, the result, or none
/// when the service has no such method.
struct XPCMessage {
  std::string selector;
  std::vector<XPCValue> arguments;

  bool operator==(const XPCMessage&) const = default;
};

inline constexpr std::size_t maxXPCMessageLength = 16 * 1024 * 1024;
inline constexpr std::size_t maxXPCArgumentCount = 16;

/// Throws `XPCError::messageTooLong`.
Data encodeXPCMessage(const XPCMessage& message);

struct DecodedXPCMessage {
  XPCMessage message;
  /// How many of the bytes it took.
  std::size_t length;
};

/// The message at the start of `bytes`, which may be anything; none while it is incomplete. A length beyond
/// the limit fails at once, so that nobody waits for, or keeps, the rest.
Result<std::optional<DecodedXPCMessage>> decodeXPCMessage(std::span<const std::uint8_t> bytes);

}  // namespace tavoro::platform
