// Notes the program that each process was started from, and which process owns each outbound socket, at the
// moment when the process uses it: by the time that the first packet is judged, it may have exited. These
// hooks only watch; they allow every call.
//
// Also picks out the datagrams that the process has let take their normal route, or has them sent to its
// worker, and hands what our mark has routed to loopback to the worker of its source port.
//
// Every entry that a hook writes is deleted by a hook, or by the process, when what it describes ends.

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
  levelSocket = 1,    // SOL_SOCKET
  optionMark = 36,    // SO_MARK
  eventIsOff = -95,   // -EOPNOTSUPP
  stateSynSent = 2,   // TCP_SYN_SENT
  alreadyThere = -17  // -EEXIST
};

/// Who uses each slot of `scratch`, so that a hook that interrupts another does not write over its room.
enum { socketRoom, execRoom, roomCount };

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
typedef struct {
  int counter;
} atomic_t;
struct signal_struct {
  atomic_t live;
};
struct task_struct {
  struct mm_struct* mm;
  struct fs_struct* fs;
  struct task_struct* group_leader;
  struct pid* thread_pid;
  struct signal_struct* signal;
};
struct sock_common {
  unsigned short skc_num;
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

/// By process, in our pid namespace: written when it starts a program or is forked, deleted when its last
/// thread exits. The process writes those that already ran when it started.
MAP(programs, BPF_MAP_TYPE_HASH, __u32, struct HookProgram, hookTableSize, BPF_F_NO_PREALLOC);
/// By the tuple of a connection that is being made, until it is made or given up.
MAP(tcpOwners, BPF_MAP_TYPE_HASH, struct HookTuple, struct HookOwner, hookTableSize, BPF_F_NO_PREALLOC);
/// By socket cookie. The process deletes an entry once it has dealt with the closed socket's last datagram.
MAP(udpOwners, BPF_MAP_TYPE_HASH, __u64, struct HookOwner, hookTableSize, BPF_F_NO_PREALLOC);
MAP(overflows, BPF_MAP_TYPE_ARRAY, __u32, __u64, hookTableCount, 0);
MAP(lostEvents, BPF_MAP_TYPE_ARRAY, __u32, __u64, 1, 0);
/// A `HookRoute` by socket and destination, and so never inherited by a later socket on the same port. The
/// process writes them, and deletes them when the socket's flow ends.
MAP(routes, BPF_MAP_TYPE_HASH, struct HookDestination, __u8, hookTableSize, BPF_F_NO_PREALLOC);
/// The worker of each source port, as the process has written it.
MAP(workerOfPort, BPF_MAP_TYPE_ARRAY, __u32, __u32, 65536, 0);
/// The sockets of each worker, at `hookRelaySocket`. The kernel removes a socket when it is closed.
MAP(relaySockets, BPF_MAP_TYPE_SOCKMAP, __u32, __u64, hookMostWorkers * 4, 0);
/// The claimed connections whose SYNs the process routes to loopback, from then until its listener has
/// accepted them or they are given up. And the destinations to which it diverts datagrams there, while any
/// socket's datagrams are diverted there: a `HookTuple` with no source, since a socket's port changes when it
/// disconnects, and an unbound one's address when its route does. Only our mark brings a packet with such a
/// tuple, or such a destination, to local delivery.
MAP(claimedConnections, BPF_MAP_TYPE_HASH, struct HookTuple, __u8, hookTableSize, BPF_F_NO_PREALLOC);
MAP(divertedDestinations, BPF_MAP_TYPE_HASH, struct HookTuple, __u8, hookTableSize, BPF_F_NO_PREALLOC);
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
MAP(scratch, BPF_MAP_TYPE_PERCPU_ARRAY, __u32, struct Scratch, roomCount, 0);

static __always_inline struct Scratch* roomFor(__u32 user) {
  return bpf_map_lookup_elem(&scratch, &user);
}

/// Adds or replaces an entry, and counts it when the table is full.
static __always_inline void note(void* table, enum HookTable name, const void* key, const void* value,
                                 __u64 flags) {
  const long failed = bpf_map_update_elem(table, key, value, flags);
  if (failed == 0 || failed == alreadyThere) return;
  const __u32 index = name;
  __u64* count = bpf_map_lookup_elem(&overflows, &index);
  if (count) __sync_fetch_and_add(count, 1);
}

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
                                     struct HookProgram* program) {
  const struct vfsmount* rootMount = BPF_CORE_READ(task, fs, root.mnt);
  const struct dentry* root = BPF_CORE_READ(task, fs, root.dentry);
  struct vfsmount* at = BPF_CORE_READ(executable, f_path.mnt);
  struct dentry* entry = BPF_CORE_READ(executable, f_path.dentry);
  // Kept in the map, where the verifier does not follow its every possible value.
  volatile __u16* size = &program->pathSize;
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
        bpf_probe_read_kernel_str(program->path + (*size & 0xff), 256, BPF_CORE_READ(entry, d_name.name));
    if (length <= 0 || *size + length > hookPathSize) return 0;
    *size += length;
    entry = BPF_CORE_READ(entry, d_parent);
  }
  return 0;
}

/// Notes the program of a process, or, with none, that it is not known.
static __always_inline void noteProgram(__u32 pid, const struct HookProgram* program) {
  if (program) {
    note(&programs, hookPrograms, &pid, program, BPF_ANY);
  } else {
    bpf_map_delete_elem(&programs, &pid);
  }
}

/// A process is the program that it was started from: renaming or replacing the file changes nothing.
SEC("raw_tp/sched_process_exec")
int noteStart(void* call) {
  struct task_struct* task = (void*)bpf_get_current_task();
  const __u32 pid = pidOf(task);
  struct Scratch* room = roomFor(execRoom);
  if (pid == 0 || !room) return 0;
  struct file* executable = BPF_CORE_READ(task, mm, exe_file);
  const int isKnown = executable && writePath(task, executable, &room->owner.program);
  noteProgram(pid, isKnown ? &room->owner.program : 0);
  return 0;
}

/// A new process runs the program of the one that forked it; a new thread is part of its process.
SEC("raw_tp/sched_process_fork")
int noteFork(struct bpf_raw_tracepoint_args* call) {
  struct task_struct* parent = (void*)call->args[0];
  struct task_struct* child = (void*)call->args[1];
  if (BPF_CORE_READ(child, group_leader) != child) return 0;
  const __u32 pid = pidOf(child);
  const __u32 parentPid = pidOf(parent);
  if (pid != 0) noteProgram(pid, parentPid != 0 ? bpf_map_lookup_elem(&programs, &parentPid) : 0);
  return 0;
}

/// Once its last thread exits, nothing of the process can use a socket again, and its pid may be reused.
SEC("raw_tp/sched_process_exit")
int noteExit(struct bpf_raw_tracepoint_args* call) {
  struct task_struct* task = (void*)call->args[0];
  if (BPF_CORE_READ(task, signal, live.counter) != 0) return 0;
  const __u32 pid = pidOf(task);
  if (pid != 0) bpf_map_delete_elem(&programs, &pid);
  return 0;
}

static __always_inline struct HookOwner* currentOwner(const struct bpf_sock* socket) {
  struct Scratch* room = roomFor(socketRoom);
  if (!room) return 0;
  struct task_struct* task = (void*)bpf_get_current_task();
  const __u32 pid = pidOf(task);
  room->owner.pid = pid;
  room->owner.isKernel = !BPF_CORE_READ(task, mm, exe_file);
  room->owner.isBoundToDevice = socket->bound_dev_if != 0;
  const struct HookProgram* program = pid != 0 ? bpf_map_lookup_elem(&programs, &pid) : 0;
  if (program) {
    __builtin_memcpy(&room->owner.program, program, sizeof *program);
  } else {
    room->owner.program.pathSize = 0;
  }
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

/// Notes the owner of a connecting socket until the connection is made or given up, and gives a claimed
/// connection's socket, once it is established, the mark that routes its packets to loopback: its route is
/// then looked up once, not for each packet.
SEC("sockops")
int tcpEvents(struct bpf_sock_ops* call) {
  const int isConnect = call->op == BPF_SOCK_OPS_TCP_CONNECT_CB;
  const int isEstablished = call->op == BPF_SOCK_OPS_ACTIVE_ESTABLISHED_CB;
  const int isChange = call->op == BPF_SOCK_OPS_STATE_CB;
  if ((!isConnect && !isEstablished && !isChange) || bpf_get_netns_cookie(call) != settings.networkCookie)
    return allow;
  const struct bpf_sock* socket = call->sk;
  struct HookTuple tuple = {};
  if (!socket || socket->mark != 0 || !tupleOf(call, &tuple)) return allow;
  if (isConnect) {
    const struct HookOwner* owner = currentOwner(socket);
    if (!owner) return allow;
    note(&tcpOwners, hookTCPOwners, &tuple, owner, BPF_ANY);
    bpf_sock_ops_cb_flags_set(call, call->bpf_sock_ops_cb_flags | BPF_SOCK_OPS_STATE_CB_FLAG);
    return allow;
  }
  if (isChange) {
    if (call->args[0] != stateSynSent) return allow;
    bpf_map_delete_elem(&tcpOwners, &tuple);
    bpf_sock_ops_cb_flags_set(call, call->bpf_sock_ops_cb_flags & ~BPF_SOCK_OPS_STATE_CB_FLAG);
    return allow;
  }
  if (!bpf_map_lookup_elem(&claimedConnections, &tuple)) return allow;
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
  note(&udpOwners, hookUDPOwners, &cookie, owner, BPF_NOEXIST);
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
