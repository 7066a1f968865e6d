#include "platform/interception/process_table.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <functional>
#include <limits>

#include <fmt/core.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "platform/files/files.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {
namespace {

namespace fs = std::filesystem;

void throwIfOutOfDescriptors(std::int64_t code) {
  if (code == EMFILE || code == ENFILE) throw Error::posix(static_cast<int>(code), "Searching /proc");
}

/// Processes and descriptors come and go while they are listed, so other errors only end the list.
bool anyEntry(const fs::path& folder, const std::function<bool(const fs::path&)>& matches,
              std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  std::error_code problem;
  for (fs::directory_iterator entry(folder, problem); !problem && entry != fs::end(entry) && limit > 0;
       entry.increment(problem), --limit) {
    if (matches(entry->path())) return true;
  }
  throwIfOutOfDescriptors(problem.value());
  return false;
}

std::string targetOf(const fs::path& link) {
  std::error_code ignored;
  return fs::read_symlink(link, ignored);
}

bool isTunnelDevice(const std::string& name) {
  ifreq device{};
  name.copy(device.ifr_name, IFNAMSIZ - 1);
  const FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  return ::ioctl(socket.get(), SIOCGIFHWADDR, &device) == 0 && device.ifr_hwaddr.sa_family == ARPHRD_NONE;
}

}  // namespace

std::string executableOf(pid_t pid) {
  constexpr std::string_view replaced = " (deleted)";
  std::string path = targetOf(fmt::format("/proc/{}/exe", pid));
  if (path.ends_with(replaced)) path.resize(path.size() - replaced.size());
  return path;
}

bool runsTunnel(pid_t pid) {
  const auto isTunnel = [&](const fs::path& descriptor) {
    if (targetOf(descriptor) != "/dev/net/tun") return false;
    // Anyone may open that file. It counts when it is attached to a device here that is no virtual Ethernet.
    const auto text = readFile(fmt::format("/proc/{}/fdinfo/{}", pid, descriptor.filename().string()));
    if (!text) throwIfOutOfDescriptors(text.error().code());
    const std::string info = text.value_or("");
    constexpr std::string_view label = "iff:\t";
    const std::size_t at = info.find(label);
    if (at == std::string::npos) return false;
    const std::size_t start = at + label.size();
    return isTunnelDevice(info.substr(start, info.find('\n', start) - start));
  };
  // Every flow waits while this looks, and a tunnel opens its device early.
  constexpr std::size_t lowestDescriptors = 512;
  return anyEntry(fmt::format("/proc/{}/fd", pid), isTunnel, lowestDescriptors);
}

std::optional<pid_t> holderOfSocket(std::uint32_t inode) {
  const std::string socket = fmt::format("socket:[{}]", inode);
  pid_t pid = 0;
  const bool found = anyEntry("/proc", [&](const fs::path& process) {
    const std::string name = process.filename();
    return std::from_chars(name.data(), name.data() + name.size(), pid).ec == std::errc() &&
           anyEntry(process / "fd",
                    [&](const fs::path& descriptor) { return targetOf(descriptor) == socket; });
  });
  return found ? std::optional(pid) : std::nullopt;
}

}  // namespace tavoro::platform
