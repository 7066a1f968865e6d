/*
 * Turns messages into length-prefixed bytes and back. Encoding appends tagged values to a body and
 * then frames it with its length; decoding takes off the frame, then the selector, then arguments
 * until the body is used up. The `take` functions shorten the view they are given, so each call
 * goes on where the last one ended.
 */
#include "platform/xpc/message.h"

#include <boost/endian/conversion.hpp>

#include "platform/xpc/xpc_error.h"

namespace tavoro::platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

// These numbers go over the wire, so reordering them would break the exchange with a side that has
// the old order.
enum Kind : std::uint8_t { noneKind, falseKind, trueKind, textKind, dataKind };
constexpr std::size_t lengthSize = 4;

// Serves for a single value and for the whole body. The text "ab" becomes 00 00 00 02 61 62, after
// the kind that the caller has written.
void appendSized(Data& out, const auto& bytes) {
  if (bytes.size() > maxXPCMessageLength) throw Error(XPCError::messageTooLong);
  out.resize(out.size() + lengthSize);
  boost::endian::store_big_u32(&out[out.size() - lengthSize], bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendValue(Data& out, const XPCValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    out.push_back(textKind);
    appendSized(out, *text);
  } else if (const auto* data = std::get_if<Data>(&value)) {
    out.push_back(dataKind);
    appendSized(out, *data);
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    out.push_back(*flag ? trueKind : falseKind);
  } else {
    out.push_back(noneKind);
  }
}

/// Takes a length and that many bytes off `rest`, when it holds them all.
std::optional<Bytes> takeSized(Bytes& rest) {
  if (rest.size() < lengthSize) return std::nullopt;
  const std::size_t length = boost::endian::load_big_u32(rest.data());
  // The size is at least 4 here, so the subtraction can't wrap, whereas adding 4 to `length` could
  // where `size_t` has 32 bits.
  if (rest.size() - lengthSize < length) return std::nullopt;
  const Bytes taken = rest.subspan(lengthSize, length);
  rest = rest.subspan(lengthSize + length);
  return taken;
}

std::optional<XPCValue> takeValue(Bytes& rest) {
  if (rest.empty()) return std::nullopt;
  const std::uint8_t kind = rest.front();
  rest = rest.subspan(1);
  if (kind == noneKind) return XPCValue();
  if (kind == falseKind || kind == trueKind) return XPCValue(kind == trueKind);
  // An unknown kind also gets this far, and ends in the failure below whatever follows it.
  const std::optional<Bytes> bytes = takeSized(rest);
  if (bytes && kind == textKind) return std::string(bytes->begin(), bytes->end());
  if (bytes && kind == dataKind) return Data(bytes->begin(), bytes->end());
  return std::nullopt;
}

std::optional<XPCMessage> parse(Bytes body) {
  std::optional<XPCValue> selector = takeValue(body);
  // An empty body fails here, since a message has at least its selector.
  if (!selector || !std::holds_alternative<std::string>(*selector)) return std::nullopt;
  XPCMessage message{.selector = std::get<std::string>(std::move(*selector))};
  while (!body.empty()) {
    std::optional<XPCValue> argument = takeValue(body);
    // Compared before the push, so a sixteenth argument is accepted and a seventeenth fails the
    // message.
    if (!argument || message.arguments.size() == maxXPCArgumentCount) return std::nullopt;
    message.arguments.push_back(std::move(*argument));
  }
  return message;
}

}  // namespace

Data encodeXPCMessage(const XPCMessage& message) {
  if (message.arguments.size() > maxXPCArgumentCount) throw Error(XPCError::messageTooLong);
  Data body;
  appendValue(body, message.selector);
  for (const XPCValue& argument : message.arguments) appendValue(body, argument);
  Data framed;
  appendSized(framed, body);
  return framed;
}

Result<std::optional<DecodedXPCMessage>> decodeXPCMessage(Bytes bytes) {
  // Has to come before `takeSized`, which would report an oversized message as merely incomplete.
  if (bytes.size() >= lengthSize && boost::endian::load_big_u32(bytes.data()) > maxXPCMessageLength)
    return failure(XPCError::messageTooLong);
  const std::optional<Bytes> body = takeSized(bytes);
  if (!body) return std::nullopt;
  // The frame is complete by now, so a value that runs past its end is an error and no reason to
  // wait for more.
  std::optional<XPCMessage> message = parse(*body);
  if (!message) return failure(XPCError::malformedMessage);
  // Counts the prefix too: a body of 10 bytes gives 14.
  return DecodedXPCMessage{std::move(*message), lengthSize + body->size()};
}

}  // namespace tavoro::platform
