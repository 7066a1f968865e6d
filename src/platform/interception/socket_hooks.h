#pragma once

// What the socket hooks, which run in the kernel, share with the process.

#include <linux/types.h>

enum { hookPathSize = 240, hookMostWorkers = 256, hookTableSize = 65536 };

/// The namespaces of the process, whose sockets in other network namespaces are none of its business, and the
/// mark of a claimed connection.
struct HookSettings {
  __u64 networkCookie;
  __u32 pidNamespace;
  __u32 claimedMark;
};

/// The program that a process was started from, as its path was then.
struct HookProgram {
  __u16 pathSize;  ///< 0 when the path does not fit.
  /// The names in the executable's path, last first, each ended by a zero. Last, so that the hooks may copy a
  /// name past its end into room that follows.
  char path[hookPathSize];
};

/// The process that connected a socket, or first sent from it.
struct HookOwner {
  __u32 pid;  ///< 0 outside our pid namespace.
  __u8 isKernel;
  __u8 isBoundToDevice;
  struct HookProgram program;  ///< Empty for a process that the hooks have not seen start. Last, as above.
};

/// The tables that the hooks write, each of which counts, in `overflows`, the entries that it had no room
/// for.
enum HookTable { hookPrograms, hookTCPOwners, hookUDPOwners, hookTableCount };

/// An IPv4 address fills the first word; the ports are in host order.
struct HookTuple {
  __u32 source[4];
  __u32 destination[4];
  __u16 sourcePort;
  __u16 destinationPort;
};

/// Where a UDP socket's datagrams go past the queue. An IPv4 address fills the first word; the port is in
/// host order.
struct HookDestination {
  __u64 cookie;
  __u32 address[4];
  __u16 port;
  __u16 unused;
};

/// What a socket's datagrams to a destination do past the queue: take their normal route, or go to the socket
/// of the worker that relays them.
enum HookRoute { hookNormalRoute = 1, hookDiverted = 2 };

/// Where a worker's socket that takes what our mark has routed to loopback lies in the map of them: its
/// listener (TCP) and its socket for diverted datagrams (UDP), for each address family.
static inline __u32 hookRelaySocket(__u32 worker, int isUDP, int isIPv6) {
  return worker * 4 + (isUDP ? 2 : 0) + (isIPv6 ? 1 : 0);
}

/// A UDP socket has begun to send from a port, or has been closed.
struct HookEvent {
  __u64 cookie;
  __u16 port;
  __u8 isClosed;
};
