// Notes which program owns each outbound socket, at the moment when the program uses it: by the time that the
// first packet is judged, it may have exited. The hooks only watch; they allow every call.
//
// Also picks out the datagrams that the process has let take their normal route, or has them sent to its
// worker, and hands what our mark has routed to loopback to the worker of its source port.

#include "platform/interception/socket_hooks.h"

#include <linux/bpf.h>
// libbpf's headers need the kernel's first.
#include <bpf/bpf_core_read.h>
#include <bpf/bpf_endian.h>
#include <bpf/bpf_helpers.h>

// The kernel lets only a program under such a licence read its structures.
char licence[] SEC("license") = "Dual MIT/GPL";

enum {
  allow = 1,
  familyIPv4 = 2,
  familyIPv6 = 10,
  protocolUDP = 17,
  ipv4DestinationOffset = 16,
  ipv6DestinationOffset = 24,
  deepestPath = 32,
  deepestPidNamespace = 8,
  ipv6HeaderSize = 40,
  levelSocket = 1,  // SOL_SOCKET
  optionMark = 36,  // SO_MARK
  loopbackIndex = 1,
  eventIsOff = -95  // -EOPNOTSUPP
};

// The members that are read. The loader finds where they lie in the running kernel.
#pragma clang attribute push(__attribute__((preserve_access_index)), apply_to = record)
struct qstr {
  const unsigned char* name;
};
struct dentry {
  struct dentry* d_parent;
  struct qstr d_name;
};
struct vfsmount {
  struct dentry* mnt_root;
};
struct mount {
  struct mount* mnt_parent;
  struct dentry* mnt_mountpoint;
  struct vfsmount mnt;
};
struct path {
  struct vfsmount* mnt;
  struct dentry* dentry;
};
struct file {
  struct path f_path;
};
struct fs_struct {
  struct path root;
};
struct mm_struct {
  struct file* exe_file;
};
struct ns_common {
  unsigned int inum;
};
struct pid_namespace {
  struct ns_common ns;
};
struct upid {
  int nr;
  struct pid_namespace* ns;
};
struct pid {
  unsigned int level;
  struct upid numbers[1];
};
struct task_struct {
  struct mm_struct* mm;
  struct fs_struct* fs;
  struct task_struct* group_leader;
  struct pid* thread_pid;
};
struct sock_common {
  unsigned short skc_num;
};
struct sock {
  int sk_rx_dst_ifindex;
};
/// Where the kernel kept that index before 5.16.
struct inet_sock___before_5_16 {
  int rx_dst_ifindex;
};
#pragma clang attribute pop

#define MAP(name, kind, Key, Value, entries, flags) \
  struct {                                          \
    __uint(type, kind);                             \
    __uint(key_size, sizeof(Key));                  \
    __uint(value_size, sizeof(Value));              \
    __uint(max_entries, entries);                   \
    __uint(map_flags, flags);                       \
  } name SEC(".maps")

const volatile struct HookSettings settings = {};

MAP(tcpOwners, BPF_MAP_TYPE_LRU_HASH, struct HookTuple, struct HookOwner, 16384, 0);
/// By socket cookie. The process deletes an entry once it has dealt with the closed socket's last datagram.
MAP(udpOwners, BPF_MAP_TYPE_HASH, __u64, struct HookOwner, 65536, BPF_F_NO_PREALLOC);
MAP(lostEvents, BPF_MAP_TYPE_ARRAY, __u32, __u64, 1, 0);
/// A `HookRoute` by socket and destination, and so never inherited by a later socket on the same port. The
/// process writes them, and deletes them when the socket's flow ends; those of closed sockets age out.
MAP(routes, BPF_MAP_TYPE_LRU_HASH, struct HookDestination, __u8, 65536, 0);
/// The worker of each source port, as the process has written it.
MAP(workerOfPort, BPF_MAP_TYPE_ARRAY, __u32, __u32, 65536, 0);
/// The sockets of each worker, at `hookRelaySocket`. The kernel removes a socket when it is closed.
MAP(relaySockets, BPF_MAP_TYPE_SOCKMAP, __u32, __u64, hookMostWorkers * 4, 0);
/// The claimed connections, whose SYNs the process routes to loopback, and the destinations to which it
/// diverts datagrams there; a `HookTuple` with no source for the latter, since a socket's port changes when
/// it disconnects, and an unbound one's address when its route does. None is ever deleted: a packet reaches
/// local delivery with such a tuple, or such a destination, only when our mark has routed it there, and an
/// entry that has outlived its flow steers a later one to the same worker, that of its source port.
MAP(claimedConnections, BPF_MAP_TYPE_LRU_HASH, struct HookTuple, __u8, 65536, 0);
MAP(divertedDestinations, BPF_MAP_TYPE_LRU_HASH, struct HookTuple, __u8, 65536, 0);
/// A switched-off event for each worker that reads its socket. The kernel deletes them when the process that
/// put them there closes the map, even when it is killed.
MAP(divertingWorkers, BPF_MAP_TYPE_PERF_EVENT_ARRAY, __u32, __u32, hookMostWorkers, 0);

struct {
  __uint(type, BPF_MAP_TYPE_RINGBUF);
  __uint(max_entries, 256 * 1024);
} events SEC(".maps");

/// Room for an owner, and for a name copied to the end of its path.
struct Scratch {
  struct HookOwner owner;
  char overflow[512 - hookPathSize];
};
MAP(scratch, BPF_MAP_TYPE_PERCPU_ARRAY, __u32, struct Scratch, 1, 0);

static __always_inline __u32 pidOf(struct task_struct* task) {
  struct pid* pid = BPF_CORE_READ(task, group_leader, thread_pid);
  const unsigned level = BPF_CORE_READ(pid, level);
  for (unsigned i = 0; i < deepestPidNamespace && i <= level; ++i) {
    struct upid* number =
        (void*)pid + bpf_core_field_offset(pid->numbers) + i * bpf_core_type_size(struct upid);
    if (BPF_CORE_READ(number, ns, ns.inum) == settings.pidNamespace) return BPF_CORE_READ(number, nr);
  }
  return 0;
}

/// Writes the names from the executable up to the task's root, and says whether they fit.
static __always_inline int writePath(struct task_struct* task, struct file* executable,
                                     struct HookOwner* owner) {
  const struct vfsmount* rootMount = BPF_CORE_READ(task, fs, root.mnt);
  const struct dentry* root = BPF_CORE_READ(task, fs, root.dentry);
  struct vfsmount* at = BPF_CORE_READ(executable, f_path.mnt);
  struct dentry* entry = BPF_CORE_READ(executable, f_path.dentry);
  // Kept in the map, where the verifier does not follow its every possible value.
  volatile __u16* size = &owner->pathSize;
  *size = 0;
  for (int step = 0; step < deepestPath; ++step) {
    if (entry == root && at == rootMount) return 1;
    if (entry == BPF_CORE_READ(at, mnt_root)) {
      struct mount* mount = (void*)at - bpf_core_field_offset(struct mount, mnt);
      struct mount* parent = BPF_CORE_READ(mount, mnt_parent);
      if (parent == mount) return 1;
      entry = BPF_CORE_READ(mount, mnt_mountpoint);
      at = (void*)parent + bpf_core_field_offset(struct mount, mnt);
      continue;
    }
    const long length =
        bpf_probe_read_kernel_str(owner->path + (*size & 0xff), 256, BPF_CORE_READ(entry, d_name.name));
    if (length <= 0 || *size + length > hookPathSize) return 0;
    *size += length;
    entry = BPF_CORE_READ(entry, d_parent);
  }
  return 0;
}

static __always_inline struct HookOwner* currentOwner(const struct bpf_sock* socket) {
  const __u32 first = 0;
  struct Scratch* room = bpf_map_lookup_elem(&scratch, &first);
  if (!room) return 0;
  struct task_struct* task = (void*)bpf_get_current_task();
  struct file* executable = BPF_CORE_READ(task, mm, exe_file);
  room->owner.pid = pidOf(task);
  room->owner.isKernel = !executable;
  room->owner.isBoundToDevice = socket->bound_dev_if != 0;
  if (!executable || !writePath(task, executable, &room->owner)) room->owner.pathSize = 0;
  return &room->owner;
}

static __always_inline int announce(__u64 cookie, __u16 port, __u8 isClosed) {
  struct HookEvent event;
  __builtin_memset(&event, 0, sizeof event);
  event.cookie = cookie;
  event.port = port;
  event.isClosed = isClosed;
  if (bpf_ringbuf_output(&events, &event, sizeof event, 0) == 0) return 1;
  const __u32 first = 0;
  __u64* lost = bpf_map_lookup_elem(&lostEvents, &first);
  if (lost) __sync_fetch_and_add(lost, 1);
  return 0;
}

/// The tuple of an application's connection, from its side; false for one to loopback's addresses.
static __always_inline int tupleOf(const struct bpf_sock_ops* call, struct HookTuple* tuple) {
  tuple->sourcePort = call->local_port;
  tuple->destinationPort = bpf_ntohl(call->remote_port);
  const int isMapped =
      call->remote_ip6[0] == 0 && call->remote_ip6[1] == 0 && call->remote_ip6[2] == bpf_htonl(0xffff);
  if (call->family == familyIPv4 || isMapped) {
    tuple->source[0] = call->local_ip4;
    tuple->destination[0] = call->remote_ip4;
    return bpf_ntohl(tuple->destination[0]) >> 24 != 127;
  }
#pragma unroll
  for (int i = 0; i < 4; ++i) {
    tuple->source[i] = ((volatile __u32*)call->local_ip6)[i];
    tuple->destination[i] = ((volatile __u32*)call->remote_ip6)[i];
  }
  return 1;
}

/// Whether a connection's handshake was answered by way of loopback, as a worker's listener answers a claimed
/// one, and a server never does.
static __always_inline int isAnsweredByLoopback(const struct bpf_sock* socket) {
  void* full = bpf_skc_to_tcp_sock((void*)socket);
  if (!full) return 0;
  if (bpf_core_field_exists(((struct sock*)0)->sk_rx_dst_ifindex))
    return BPF_CORE_READ((struct sock*)full, sk_rx_dst_ifindex) == loopbackIndex;
  return BPF_CORE_READ((struct inet_sock___before_5_16*)full, rx_dst_ifindex) == loopbackIndex;
}

/// Notes the owner of a connecting socket, and gives a claimed connection's socket, once it is established,
/// the mark that routes its packets to loopback: its route is then looked up once, not for each packet. A
/// later connection with the same tuple that is not claimed is answered by its server, and left alone.
SEC("sockops")
int tcpEvents(struct bpf_sock_ops* call) {
  const int isConnect = call->op == BPF_SOCK_OPS_TCP_CONNECT_CB;
  if ((!isConnect && call->op != BPF_SOCK_OPS_ACTIVE_ESTABLISHED_CB) ||
      bpf_get_netns_cookie(call) != settings.networkCookie)
    return allow;
  const struct bpf_sock* socket = call->sk;
  struct HookTuple tuple = {};
  if (!socket || socket->mark != 0 || !tupleOf(call, &tuple)) return allow;
  if (isConnect) {
    const struct HookOwner* owner = currentOwner(socket);
    if (owner) bpf_map_update_elem(&tcpOwners, &tuple, owner, BPF_ANY);
    return allow;
  }
  if (!bpf_map_lookup_elem(&claimedConnections, &tuple) || !isAnsweredByLoopback(socket)) return allow;
  int mark = settings.claimedMark;
  bpf_setsockopt(call, levelSocket, optionMark, &mark, sizeof mark);
  return allow;
}

static __always_inline int udpUse(struct bpf_sock_addr* call) {
  if (call->protocol != protocolUDP || bpf_get_netns_cookie(call) != settings.networkCookie) return allow;
  const struct bpf_sock* socket = call->sk;
  const __u64 cookie = bpf_get_socket_cookie(call);
  if (socket->mark != 0 || bpf_map_lookup_elem(&udpOwners, &cookie)) return allow;
  const struct HookOwner* owner = currentOwner(socket);
  // Nothing announces the close of a kernel's socket, so its entry would stay for ever.
  if (!owner || owner->isKernel) return allow;
  bpf_map_update_elem(&udpOwners, &cookie, owner, BPF_NOEXIST);
  // A socket that has no port yet is about to get one that nobody shares.
  if (socket->src_port != 0) announce(cookie, socket->src_port, 0);
  return allow;
}

#define UDP_HOOK(name)                                        \
  SEC("cgroup/" #name) int name(struct bpf_sock_addr* call) { \
    return udpUse(call);                                      \
  }
UDP_HOOK(connect4)
UDP_HOOK(connect6)
UDP_HOOK(sendmsg4)
UDP_HOOK(sendmsg6)

SEC("cgroup/sock_release")
int udpClose(struct bpf_sock* socket) {
  if (socket->protocol != protocolUDP || bpf_get_netns_cookie(socket) != settings.networkCookie) return allow;
  const __u64 cookie = bpf_get_socket_cookie(socket);
  const __u16 port = BPF_CORE_READ((struct sock_common*)socket, skc_num);
  if ((port == 0 || socket->mark != 0) && !bpf_map_lookup_elem(&udpOwners, &cookie)) return allow;
  if (!announce(cookie, port, 1)) bpf_map_delete_elem(&udpOwners, &cookie);
  return allow;
}

/// Where the UDP header begins in an IPv4 packet, or in an IPv6 one that carries UDP with no extension
/// headers before it; 0 for any other.
static __always_inline __u32 udpOffset(struct __sk_buff* packet, int* isIPv4) {
  __u8 first = 0;
  if (bpf_skb_load_bytes_relative(packet, 0, &first, 1, BPF_HDR_START_NET) != 0) return 0;
  *isIPv4 = first >> 4 == 4;
  if (*isIPv4) return (first & 0xf) * 4;
  __u8 next = 0;
  if (bpf_skb_load_bytes_relative(packet, 6, &next, 1, BPF_HDR_START_NET) != 0 || next != protocolUDP)
    return 0;
  return ipv6HeaderSize;
}

/// The route that the process has chosen for an outbound datagram, by its socket and destination, or 0; and
/// its source port.
static __always_inline __u8 routeOf(struct __sk_buff* packet, __u16* sourcePort) {
  struct HookDestination destination;
  __builtin_memset(&destination, 0, sizeof destination);
  destination.cookie = bpf_get_socket_cookie(packet);
  int isIPv4 = 0;
  // A datagram behind extension headers is left to the queue.
  const __u32 transport = destination.cookie != 0 ? udpOffset(packet, &isIPv4) : 0;
  if (transport == 0 ||
      bpf_skb_load_bytes_relative(packet, isIPv4 ? ipv4DestinationOffset : ipv6DestinationOffset,
                                  destination.address, isIPv4 ? 4 : 16, BPF_HDR_START_NET) != 0)
    return 0;
  __u16 ports[2] = {0, 0};
  if (bpf_skb_load_bytes_relative(packet, transport, ports, sizeof ports, BPF_HDR_START_NET) != 0) return 0;
  *sourcePort = bpf_ntohs(ports[0]);
  destination.port = bpf_ntohs(ports[1]);
  const __u8* route = bpf_map_lookup_elem(&routes, &destination);
  return route ? *route : 0;
}

/// For the firewall's match: whether an outbound datagram is one that the process has let take its normal
/// route.
SEC("socket")
int takesNormalRoute(struct __sk_buff* packet) {
  __u16 port = 0;
  return routeOf(packet, &port) == hookNormalRoute;
}

/// For the firewall's match: whether an outbound datagram is one that the process relays, while the worker
/// that the firewall chooses for its port reads its socket. Once the process has ended, however it ended,
/// such datagrams go to the queue again, which lets them take their normal route.
SEC("socket")
int isDiverted(struct __sk_buff* packet) {
  __u16 port = 0;
  if (routeOf(packet, &port) != hookDiverted) return 0;
  const __u32 key = port;
  const __u32* worker = bpf_map_lookup_elem(&workerOfPort, &key);
  if (!worker) return 0;
  // The event is there, and never on, only when the call fails so; nothing is then written.
  const __u8 nothing = 0;
  return bpf_perf_event_output(packet, &divertingWorkers, *worker & BPF_F_INDEX_MASK, (void*)&nothing,
                               sizeof nothing) == eventIsOff;
}

/// Gives a claimed connection, or a diverted datagram, to the socket of the worker whose queue its port goes
/// to, ahead of any other local socket; drops it where that worker has none. Leaves everything else alone.
SEC("sk_lookup")
int steer(struct bpf_sk_lookup* lookup) {
  const int isUDP = lookup->protocol == protocolUDP;
  const int isIPv6 = lookup->family == familyIPv6;
  // Its remote end is the application, its local one the destination.
  const __u32 port = bpf_ntohs(lookup->remote_port);
  struct HookTuple tuple = {.destinationPort = lookup->local_port};
  if (!isUDP) tuple.sourcePort = port;
  if (isIPv6) {
#pragma unroll
    for (int i = 0; i < 4; ++i) {
      if (!isUDP) tuple.source[i] = lookup->remote_ip6[i];
      tuple.destination[i] = lookup->local_ip6[i];
    }
  } else {
    if (!isUDP) tuple.source[0] = lookup->remote_ip4;
    tuple.destination[0] = lookup->local_ip4;
  }
  if (!bpf_map_lookup_elem(isUDP ? (void*)&divertedDestinations : (void*)&claimedConnections, &tuple))
    return SK_PASS;
  const __u32* worker = bpf_map_lookup_elem(&workerOfPort, &port);
  if (!worker) return SK_DROP;
  const __u32 index = hookRelaySocket(*worker, isUDP, isIPv6);
  struct bpf_sock* socket = bpf_map_lookup_elem(&relaySockets, &index);
  if (!socket) return SK_DROP;
  const long failed = bpf_sk_assign(lookup, socket, BPF_SK_LOOKUP_F_NO_REUSEPORT);
  bpf_sk_release(socket);
  return failed ? SK_DROP : SK_PASS;
}
