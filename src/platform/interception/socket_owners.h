#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "platform/interception/packet.h"
#include "platform/interception/socket_hooks.h"
#include "platform/network/connection.h"
#include "platform/system/file_descriptor.h"

struct bpf_object;
struct ring_buffer;

namespace tavoro::platform {

struct SocketOwner {
  std::string executable;  ///< Empty when it is not known.
  pid_t pid = 0;
  bool isKernel = false;
  bool isBoundToDevice = false;  ///< It has chosen its interface itself, so there is no flow to offer.
};

/// Where a UDP socket's datagrams to a destination go past the queue.
enum class DatagramRoute : std::uint8_t { normalRoute = hookNormalRoute, diverted = hookDiverted };

/// What the socket hooks have noted. They are attached for this object's life, and never outlive the process.
/// The owners' and routes' calls are safe from any thread; the events' are made under one lock. A table that
/// is full is told of once; what it has no room for takes the way of something unknown, or of the queue.
class SocketOwners {
 public:
  /// Told, once for each table, on any thread, that one is full, and what becomes meanwhile of what it has no
  /// room for.
  using TableFull = std::function<void(const std::string& text)>;

  /// Throws.
  explicit SocketOwners(TableFull tableFull);
  ~SocketOwners();

  /// Nothing for a connection whose SYN has gone or that was not made by a process.
  std::optional<SocketOwner> tcpOwner(const FlowTuple& tuple);

  /// Nothing for a socket that has not sent, or that was connected before the hooks were attached.
  std::optional<SocketOwner> udpOwner(std::uint64_t cookie);
  void forgetUDPOwner(std::uint64_t cookie);

  /// A descriptor that is readable while there are events to take.
  FileDescriptor eventSignal() const;
  std::vector<HookEvent> takeEvents();

  /// Whether events have been lost, for want of room, since this was last asked.
  bool haveLostEvents();

  /// Has the connections and datagrams that our mark routes to loopback handed to the workers by their source
  /// port, as the firewall divides the queues among `workerCount`. Throws.
  void divideAmong(unsigned workerCount);
  /// Gives `worker` what comes to loopback by `protocol` and `family`: a listener, or a socket for diverted
  /// datagrams. The kernel forgets it when it is closed. Throws.
  void addRelaySocket(unsigned worker, TransportProtocol protocol, int family, int socket);
  /// Has a claimed connection's SYN, once it is routed to loopback, handed to its worker's listener, until
  /// `forgetConnection`. False when there is no room for it just now.
  bool steerConnection(const FlowTuple& tuple);
  void forgetConnection(const FlowTuple& tuple);

  /// Programs for the firewall's BPF match, which pick out the datagrams of a socket to a destination that
  /// have been given a route past the queue. The second is -1 where this kernel can't tell whether the
  /// process lives.
  int normalRouteFilter() const;
  int divertedFilter() const;
  /// Gives a socket's datagrams to a destination that route, or, with nothing, sends them to the queue again.
  void chooseRoute(std::uint64_t cookie, const NWEndpoint& destination, std::optional<DatagramRoute> route);
  /// Whether the datagrams that go to `worker`, as `divideAmong` has it, may be sent to its socket. They
  /// may not, whatever was said, once the process has ended.
  void setDiverting(unsigned worker, bool isDiverting);

 private:
  int mapNamed(const char* name) const;
  int programNamed(const char* name) const;
  std::optional<SocketOwner> lookUp(int map, HookTable table, const void* key);
  void attach();
  void notePrograms();
  /// Tells once of a table of the hooks that has been found full.
  void reportOverflowOf(HookTable table);
  void reportFull(std::string_view table);
  /// Counts the routes that divert to a destination, whose datagrams the hooks steer while there is one.
  bool divert(const HookTuple& destination);
  void stopDiverting(const HookTuple& destination);

  std::unique_ptr<bpf_object, void (*)(bpf_object*)> hooks_;
  std::vector<FileDescriptor> attachments_;
  std::unique_ptr<ring_buffer, void (*)(ring_buffer*)> ring_;
  std::vector<HookEvent> events_;
  int programs_ = -1;
  int overflows_ = -1;
  int tcpOwners_ = -1;
  int udpOwners_ = -1;
  int routes_ = -1;
  int relaySockets_ = -1;
  int claimedConnections_ = -1;
  int divertedDestinations_ = -1;
  int divertingWorkers_ = -1;
  FileDescriptor switchedOffEvent_;
  std::uint64_t lostEvents_ = 0;

  struct TupleHash {
    std::size_t operator()(const HookTuple& tuple) const;
  };
  struct TupleEquality {
    bool operator()(const HookTuple& one, const HookTuple& other) const;
  };

  const TableFull tableFull_;
  std::mutex mutex_;
  std::unordered_map<HookTuple, unsigned, TupleHash, TupleEquality> diversions_;
  std::set<std::string_view> toldFull_;
};

}  // namespace tavoro::platform
