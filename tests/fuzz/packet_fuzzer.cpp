#include "platform/interception/packet.h"
#include "platform/system/data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace tavoro::platform;
  const std::optional<Packet> packet = parsePacket({bytes, size});
  // Copied, so that a payload beyond the packet's end is noticed.
  return packet && Data(packet->payload.begin(), packet->payload.end()).size() > size ? -1 : 0;
}
