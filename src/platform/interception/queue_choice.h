#pragma once

#include <cstdint>
#include <utility>

#include "platform/network/marks.h"

// Each worker reads a verdict queue for each protocol, so that a flood of datagrams holds up no connection.
// The firewall chooses the worker of a packet by a hash of its source port, so that every packet of a socket,
// and each repeat of a SYN, meets the same worker.
namespace tavoro::platform {

inline constexpr unsigned mostWorkers = 256;
inline constexpr std::uint16_t firstTCPQueue = 7400;
inline constexpr std::uint16_t firstUDPQueue = firstTCPQueue + mostWorkers;

/// A packet on its way to worker `n` carries `judge` + n.
inline constexpr std::uint32_t judgeMask = 0xffff'ff00;
static_assert((std::to_underlying(Mark::judge) & ~judgeMask) == 0);

/// The seed of the firewall's hash.
inline constexpr std::uint32_t portHashSeed = 0;

/// The worker that gets what is sent from `port`: the firewall's choice, made again. It is the kernel's
/// `jhash` of the port's two bytes, scaled to `workerCount`.
unsigned workerOfPort(std::uint16_t port, unsigned workerCount);

}  // namespace tavoro::platform
