#include "platform/interception/socket_owners.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include <bpf/bpf.h>
#include <bpf/libbpf.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <linux/magic.h>
#include <linux/perf_event.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>

#include "platform/error/error.h"
#include "platform/interception/process_table.h"
#include "platform/interception/queue_choice.h"

namespace tavoro::platform {

static_assert(mostWorkers == hookMostWorkers);

/// The compiled socket_hooks.bpf.c.
std::span<const unsigned char> socketHooksObject();

namespace {

constexpr std::string_view unsupported =
    "This kernel can't run the socket hooks (it needs BPF with BTF, 5.15 or later)";

HookSettings hookSettings() {
  HookSettings settings{};
  const FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  socklen_t size = sizeof settings.networkCookie;
  checkSystemCall(::getsockopt(socket.get(), SOL_SOCKET, SO_NETNS_COOKIE, &settings.networkCookie, &size),
                  unsupported);
  struct stat status {};
  checkSystemCall(::stat("/proc/self/ns/pid", &status), "/proc/self/ns/pid");
  settings.pidNamespace = status.st_ino;
  settings.claimedMark = std::to_underlying(Mark::claimed);
  return settings;
}

/// `ip netns exec` hides the mount from its command, but not from process 1.
FileDescriptor rootControlGroup() {
  for (const std::string root : {"", "/proc/1/root"}) {
    for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
      FileDescriptor folder(::open((root + mount).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      struct statfs status {};
      if (::fstatfs(folder.get(), &status) == 0 && status.f_type == CGROUP2_SUPER_MAGIC) return folder;
    }
  }
  throw Error(posixErrorDomain, ENOENT, "No cgroup2 file system is mounted under /sys/fs/cgroup");
}

/// What becomes of what a full table has no room for: first those that the hooks write, in the order of
/// `HookTable`, and then the process's own.
constexpr std::pair<std::string_view, std::string_view> overflowEffects[] = {
    {"programs", "a new process is known by what its executable is called when it connects"},
    {"tcpOwners", "a new connection's program is unknown"},
    {"udpOwners", "a new UDP socket's program is looked for among all processes"},
    {"claimedConnections", "a claimed connection waits for its SYN to be sent again"},
    {"routes", "a UDP socket's datagrams all come by the queue"},
    {"divertedDestinations", "a UDP socket's datagrams all come by the queue"}};

std::string pathOf(const HookProgram& program) {
  std::string path;
  for (std::size_t at = 0; at < program.pathSize;) {
    const std::string_view name(&program.path[at], ::strnlen(&program.path[at], program.pathSize - at));
    path.insert(0, name).insert(0, 1, '/');
    at += name.size() + 1;
  }
  return path;
}

/// As the hooks write it; nothing when it does not fit.
std::optional<HookProgram> programOf(const std::filesystem::path& path) {
  HookProgram program{};
  for (auto name = path.end(); name != path.begin();) {
    const std::string& text = (--name)->native();
    if (text == "/") break;
    if (program.pathSize + text.size() + 1 > hookPathSize) return std::nullopt;
    text.copy(&program.path[program.pathSize], text.size());
    program.pathSize += text.size() + 1;
  }
  return program;
}

/// An event that never counts, and so never writes: only its presence in a map says something.
FileDescriptor switchedOffEvent() {
  perf_event_attr attributes{.type = PERF_TYPE_SOFTWARE,
                             .size = sizeof attributes,
                             .config = PERF_COUNT_SW_BPF_OUTPUT,
                             .disabled = 1};
  return FileDescriptor(
      static_cast<int>(::syscall(SYS_perf_event_open, &attributes, 0, -1, -1, PERF_FLAG_FD_CLOEXEC)));
}

void copyAddress(const NWEndpoint& endpoint, void* words) {
  std::visit([&](const auto& host) { std::memcpy(words, host.bytes.data(), host.bytes.size()); },
             endpoint.host);
}

HookTuple hookTuple(const FlowTuple& tuple) {
  HookTuple key{.sourcePort = tuple.source.port, .destinationPort = tuple.destination.port};
  copyAddress(tuple.source, key.source);
  copyAddress(tuple.destination, key.destination);
  return key;
}

}  // namespace

SocketOwners::SocketOwners(TableFull tableFull)
    : hooks_(nullptr, bpf_object__close),
      ring_(nullptr, ring_buffer__free),
      tableFull_(std::move(tableFull)) {
  if (std::getenv("TAVORO_LOG_DEBUG") == nullptr) libbpf_set_print(nullptr);
  const auto object = socketHooksObject();
  hooks_.reset(bpf_object__open_mem(object.data(), object.size(), nullptr));
  if (!hooks_) throw Error::posix(errno, unsupported);
  const HookSettings settings = hookSettings();
  bpf_map* constants = bpf_object__find_map_by_name(hooks_.get(), ".rodata");
  checkSystemCall(bpf_map__set_initial_value(constants, &settings, sizeof settings), unsupported);
  checkSystemCall(bpf_object__load(hooks_.get()), unsupported);
  programs_ = mapNamed("programs");
  overflows_ = mapNamed("overflows");
  tcpOwners_ = mapNamed("tcpOwners");
  udpOwners_ = mapNamed("udpOwners");
  routes_ = mapNamed("routes");
  relaySockets_ = mapNamed("relaySockets");
  claimedConnections_ = mapNamed("claimedConnections");
  divertedDestinations_ = mapNamed("divertedDestinations");
  divertingWorkers_ = mapNamed("divertingWorkers");
  switchedOffEvent_ = switchedOffEvent();

  const auto collect = [](void* self, void* event, std::size_t /*size*/) {
    static_cast<SocketOwners*>(self)->events_.push_back(*static_cast<const HookEvent*>(event));
    return 0;
  };
  ring_.reset(ring_buffer__new(mapNamed("events"), collect, this, nullptr));
  if (!ring_) throw Error::posix(errno, unsupported);

  attach();
  notePrograms();
}

// The socket look-up program serves this network namespace; the others watch every program's processes and
// sockets.
void SocketOwners::attach() {
  const FileDescriptor group = rootControlGroup();
  const FileDescriptor network(
      checkSystemCall(::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC), "/proc/self/ns/net"));
  constexpr std::string_view context = "Attaching the socket hooks";
  bpf_program* hook = nullptr;
  bpf_object__for_each_program(hook, hooks_.get()) {
    const bpf_prog_type type = bpf_program__type(hook);
    if (type == BPF_PROG_TYPE_SOCKET_FILTER) continue;
    if (type == BPF_PROG_TYPE_RAW_TRACEPOINT) {
      const std::string_view section = bpf_program__section_name(hook);
      const std::string event(section.substr(section.find('/') + 1));
      attachments_.emplace_back(
          checkSystemCall(bpf_raw_tracepoint_open(event.c_str(), bpf_program__fd(hook)), context));
      continue;
    }
    const int target = type == BPF_PROG_TYPE_SK_LOOKUP ? network.get() : group.get();
    const int link =
        bpf_link_create(bpf_program__fd(hook), target, bpf_program__expected_attach_type(hook), nullptr);
    attachments_.emplace_back(checkSystemCall(link, context));
  }
}

// Those that start from now on, the hooks note themselves; those that ran already are known by what their
// executable is called now. One that exits meanwhile is forgotten again: its exit came before its entry.
void SocketOwners::notePrograms() {
  namespace fs = std::filesystem;
  std::error_code problem;
  for (fs::directory_iterator entry("/proc", problem); !problem && entry != fs::end(entry);
       entry.increment(problem)) {
    const std::string name = entry->path().filename();
    std::uint32_t pid = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc()) continue;
    const std::optional<HookProgram> program = programOf(executableOf(static_cast<pid_t>(pid)));
    if (!program || program->pathSize == 0) continue;
    if (bpf_map_update_elem(programs_, &pid, &*program, BPF_NOEXIST) == 0 &&
        executableOf(static_cast<pid_t>(pid)).empty())
      bpf_map_delete_elem(programs_, &pid);
  }
}

SocketOwners::~SocketOwners() = default;

int SocketOwners::mapNamed(const char* name) const {
  return bpf_object__find_map_fd_by_name(hooks_.get(), name);
}

int SocketOwners::programNamed(const char* name) const {
  return bpf_program__fd(bpf_object__find_program_by_name(hooks_.get(), name));
}

std::optional<SocketOwner> SocketOwners::lookUp(int map, HookTable table, const void* key) {
  HookOwner noted{};
  if (bpf_map_lookup_elem(map, key, &noted) != 0) {
    reportOverflowOf(table);
    return std::nullopt;
  }
  const auto pid = static_cast<pid_t>(noted.pid);
  // A process that the hooks have not seen start, which can only be one outside our pid namespace or one that
  // found the table of them full, is known by what its executable is called now.
  if (noted.program.pathSize == 0) reportOverflowOf(hookPrograms);
  return SocketOwner{noted.program.pathSize != 0 ? pathOf(noted.program) : executableOf(pid), pid,
                     noted.isKernel != 0, noted.isBoundToDevice != 0};
}

std::optional<SocketOwner> SocketOwners::tcpOwner(const FlowTuple& tuple) {
  const HookTuple key = hookTuple(tuple);
  return lookUp(tcpOwners_, hookTCPOwners, &key);
}

std::optional<SocketOwner> SocketOwners::udpOwner(std::uint64_t cookie) {
  return lookUp(udpOwners_, hookUDPOwners, &cookie);
}

void SocketOwners::forgetUDPOwner(std::uint64_t cookie) {
  bpf_map_delete_elem(udpOwners_, &cookie);
}

FileDescriptor SocketOwners::eventSignal() const {
  return FileDescriptor(
      checkSystemCall(::fcntl(ring_buffer__epoll_fd(ring_.get()), F_DUPFD_CLOEXEC, 0), "dup"));
}

std::vector<HookEvent> SocketOwners::takeEvents() {
  ring_buffer__consume(ring_.get());
  return std::exchange(events_, {});
}

void SocketOwners::divideAmong(unsigned workerCount) {
  std::vector<std::uint32_t> ports(std::numeric_limits<std::uint16_t>::max() + 1);
  std::vector<std::uint32_t> workers(ports.size());
  for (std::uint32_t port = 0; port < ports.size(); ++port) {
    ports[port] = port;
    workers[port] = workerOfPort(static_cast<std::uint16_t>(port), workerCount);
  }
  auto count = static_cast<std::uint32_t>(ports.size());
  checkSystemCall(
      bpf_map_update_batch(mapNamed("workerOfPort"), ports.data(), workers.data(), &count, nullptr),
      "Dividing the flows among the workers");
}

void SocketOwners::addRelaySocket(unsigned worker, TransportProtocol protocol, int family, int socket) {
  const std::uint32_t key =
      hookRelaySocket(worker, protocol == TransportProtocol::udp ? 1 : 0, family == AF_INET6 ? 1 : 0);
  const auto value = static_cast<std::uint64_t>(socket);
  checkSystemCall(bpf_map_update_elem(relaySockets_, &key, &value, BPF_ANY), "Handing out the flows");
}

bool SocketOwners::steerConnection(const FlowTuple& tuple) {
  const HookTuple key = hookTuple(tuple);
  const std::uint8_t steered = 1;
  if (bpf_map_update_elem(claimedConnections_, &key, &steered, BPF_ANY) == 0) return true;
  reportFull("claimedConnections");
  return false;
}

void SocketOwners::forgetConnection(const FlowTuple& tuple) {
  const HookTuple key = hookTuple(tuple);
  bpf_map_delete_elem(claimedConnections_, &key);
}

int SocketOwners::normalRouteFilter() const {
  return programNamed("takesNormalRoute");
}

int SocketOwners::divertedFilter() const {
  return switchedOffEvent_ ? programNamed("isDiverted") : -1;
}

// What a table has no room for keeps coming by the queue.
void SocketOwners::chooseRoute(std::uint64_t cookie, const NWEndpoint& destination,
                               std::optional<DatagramRoute> route) {
  HookDestination key{.cookie = cookie, .port = destination.port};
  copyAddress(destination, key.address);
  HookTuple steered{.destinationPort = destination.port};
  copyAddress(destination, steered.destination);
  if (!route) {
    std::uint8_t was = 0;
    if (bpf_map_lookup_and_delete_elem(routes_, &key, &was) == 0 && was == hookDiverted)
      stopDiverting(steered);
    return;
  }
  // Before the route, so that the first diverted datagram finds its worker.
  if (route == DatagramRoute::diverted && !divert(steered)) return reportFull("divertedDestinations");
  if (bpf_map_update_elem(routes_, &key, &*route, BPF_ANY) == 0) return;
  reportFull("routes");
  if (route == DatagramRoute::diverted) stopDiverting(steered);
}

bool SocketOwners::divert(const HookTuple& destination) {
  const std::lock_guard lock(mutex_);
  unsigned& count = diversions_[destination];
  const std::uint8_t isSteered = 1;
  if (count == 0 && bpf_map_update_elem(divertedDestinations_, &destination, &isSteered, BPF_ANY) != 0) {
    diversions_.erase(destination);
    return false;
  }
  ++count;
  return true;
}

void SocketOwners::stopDiverting(const HookTuple& destination) {
  const std::lock_guard lock(mutex_);
  const auto known = diversions_.find(destination);
  if (known == diversions_.end() || --known->second != 0) return;
  diversions_.erase(known);
  bpf_map_delete_elem(divertedDestinations_, &destination);
}

std::size_t SocketOwners::TupleHash::operator()(const HookTuple& tuple) const {
  return std::hash<std::string_view>()({reinterpret_cast<const char*>(&tuple), sizeof tuple});
}

bool SocketOwners::TupleEquality::operator()(const HookTuple& one, const HookTuple& other) const {
  return std::memcmp(&one, &other, sizeof one) == 0;
}

void SocketOwners::reportOverflowOf(HookTable table) {
  const std::uint32_t index = table;
  std::uint64_t count = 0;
  if (bpf_map_lookup_elem(overflows_, &index, &count) == 0 && count != 0)
    reportFull(overflowEffects[index].first);
}

void SocketOwners::reportFull(std::string_view table) {
  {
    const std::lock_guard lock(mutex_);
    if (!toldFull_.insert(table).second) return;
  }
  const auto effect =
      std::ranges::find(overflowEffects, table, &std::pair<std::string_view, std::string_view>::first);
  if (tableFull_)
    tableFull_(fmt::format("The kernel table {} is full; while it is, {}", table, effect->second));
}

// The kernel deletes the entry when the map's descriptor, which only this process holds, is closed.
void SocketOwners::setDiverting(unsigned worker, bool isDiverting) {
  if (!switchedOffEvent_) return;
  const auto key = static_cast<std::uint32_t>(worker);
  if (isDiverting) {
    const int event = switchedOffEvent_.get();
    bpf_map_update_elem(divertingWorkers_, &key, &event, BPF_ANY);
  } else {
    bpf_map_delete_elem(divertingWorkers_, &key);
  }
}

bool SocketOwners::haveLostEvents() {
  const std::uint32_t first = 0;
  const std::uint64_t before = lostEvents_;
  bpf_map_lookup_elem(mapNamed("lostEvents"), &first, &lostEvents_);
  return lostEvents_ != before;
}

}  // namespace tavoro::platform
