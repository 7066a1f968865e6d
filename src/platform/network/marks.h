#pragma once

#include <cstdint>

// The numbers by which the firewall and the routing rules know our packets and tables.
namespace tavoro::platform {

enum class Mark : std::uint32_t {
  none = 0,
  judge = 0x7461'0100,    ///< On its way to the verdict queues; see queue_choice.h.
  claimed = 0x7461'0002,  ///< Of a claimed TCP flow: routed to loopback. Also marks its tracking entry.
  refused = 0x7461'0003,  ///< A SYN to be answered with a reset.
  exempt =
      0x7461'0004,  ///< The tunnel's or the kernel's own, never queued again. Also marks its tracking entry.
  answer = 0x7461'0005,       ///< What a worker sends to an application. Its datagrams go untracked.
  relay = 0x7461'0006,        ///< Of an outbound connection that takes the normal route.
  bound = 0x7461'0007,        ///< Of an outbound connection with a required interface.
  normalRoute = 0x7461'0008,  ///< An application's datagram that is let take its normal route, unqueued.
  diverted = 0x7461'0009,     ///< A claimed socket's datagram, on its way to its worker's socket, unqueued.
  reply = 0x7461'000a,  ///< An answer to a connection with a required interface, and its tracking entry.
};

/// Routes everything to loopback.
inline constexpr std::uint32_t loopbackTable = 7461;

/// Holds IPv6 routes into tunnels that have none of their own; only connections bound to them consult it.
inline constexpr std::uint32_t tunnelTable = 7462;

/// Holds a route by each interface of the network path, so that an answer with the mark `reply` passes a
/// reverse-path filter by whichever of them it arrives. Only such answers consult it.
inline constexpr std::uint32_t replyTable = 7463;

}  // namespace tavoro::platform
