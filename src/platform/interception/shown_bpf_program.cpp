#include "platform/interception/shown_bpf_program.h"

#include <cerrno>
#include <utility>

#include <bpf/bpf.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/system/file_descriptor.h"

namespace tavoro::platform {
namespace {

constexpr const char* folder = "/sys/fs/bpf";

bool isBPFFileSystem(const char* path) {
  struct statfs status {};
  return ::statfs(path, &status) == 0 && status.f_type == BPF_FS_MAGIC;
}

}  // namespace

void mountOwnBPFFileSystem() {
  // The machine's mounts still reach the process, but its own reach nobody.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) return;
  ::mount("bpf", folder, "bpf", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0700");
}

std::optional<ShownBPFProgram> ShownBPFProgram::show(int program, const std::string& name) {
  if (!isBPFFileSystem(folder)) return std::nullopt;
  // A pin that an earlier process with the same id left behind, when it crashed here, serves nobody.
  std::string path = std::string(folder) + "/tavorovpn-" + std::to_string(::getpid()) + "-" + name;
  ::unlink(path.c_str());
  checkSystemCall(bpf_obj_pin(program, path.c_str()), "Showing a BPF program to the firewall");
  return ShownBPFProgram(std::move(path));
}

ShownBPFProgram::ShownBPFProgram(ShownBPFProgram&& other) noexcept : path_(std::exchange(other.path_, {})) {}

ShownBPFProgram::~ShownBPFProgram() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace tavoro::platform
