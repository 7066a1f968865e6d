#include "platform/interception/queue_choice.h"

#include <bit>

namespace tavoro::platform {

unsigned workerOfPort(std::uint16_t port, unsigned workerCount) {
  // The kernel's jhash of a 2-byte key: its tail of one word, then the final mix.
  constexpr std::uint32_t initialValue = 0xdeadbeef;
  std::uint32_t a = initialValue + 2 + portHashSeed;
  std::uint32_t b = a;
  std::uint32_t c = a;
  // The port's bytes in the packet's order, the first lowest.
  a += ((port & 0xffU) << 8) | (port >> 8);
  // clang-format off
  c ^= b; c -= std::rotl(b, 14);
  a ^= c; a -= std::rotl(c, 11);
  b ^= a; b -= std::rotl(a, 25);
  c ^= b; c -= std::rotl(b, 16);
  a ^= c; a -= std::rotl(c, 4);
  b ^= a; b -= std::rotl(a, 14);
  c ^= b; c -= std::rotl(b, 24);
  // clang-format on
  return static_cast<unsigned>((std::uint64_t{c} * workerCount) >> 32);
}

}  // namespace tavoro::platform
