#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>

// What /proc tells of running processes, where the socket hooks have no answer. The searches throw when
// there is no descriptor to search with, since "not found" would then be a guess.
namespace tavoro::platform {

/// Empty when the process has gone.
std::string executableOf(pid_t pid);

/// Whether the process holds a tunnel device, and so is a tunnel that runs outside the kernel.
bool runsTunnel(pid_t pid);

/// A process that holds the socket. Slow: it looks at every open file of the machine.
std::optional<pid_t> holderOfSocket(std::uint32_t inode);

}  // namespace tavoro::platform
