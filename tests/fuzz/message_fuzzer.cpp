#include <algorithm>
#include <cstdlib>

#include "platform/xpc/message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace tavoro::platform;
  const auto decoded = decodeXPCMessage({bytes, size}).value_or(std::nullopt);
  if (decoded && !std::ranges::equal(encodeXPCMessage(decoded->message), std::span(bytes, decoded->length)))
    std::abort();
  return 0;
}
