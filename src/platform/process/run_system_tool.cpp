#include "platform/process/run_system_tool.h"

#include <algorithm>
#include <cerrno>

#include <fmt/core.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error/error.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {
namespace {

std::string pathOfTool(const std::string& name) {
  for (const char* folder :
       {"/usr/local/sbin/", "/usr/local/bin/", "/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
    if (std::string path = folder + name; ::access(path.c_str(), X_OK) == 0) return path;
  }
  throw Error("SystemToolError", 127, name + " is not installed");
}

FileDescriptor memoryFile(std::string_view content) {
  FileDescriptor file(checkSystemCall(::memfd_create("tool", MFD_CLOEXEC), "memfd_create"));
  checkSystemCall(static_cast<int>(::pwrite(file.get(), content.data(), content.size(), 0)), "pwrite");
  return file;
}

std::string contentOf(const FileDescriptor& file) {
  std::string content(std::max<off_t>(::lseek(file.get(), 0, SEEK_END), 0), '\0');
  checkSystemCall(static_cast<int>(::pread(file.get(), content.data(), content.size(), 0)), "pread");
  return content;
}

}  // namespace

std::string runSystemTool(std::vector<std::string> arguments, std::string_view input) {
  const std::string path = pathOfTool(arguments.front());
  const FileDescriptor in = memoryFile(input);
  const FileDescriptor out = memoryFile({});
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, out.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, out.get(), STDERR_FILENO);
  // In a group of its own, a second Ctrl-C does not interrupt the tool that is cleaning up after the first.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t child = 0;
  const int problem = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (problem != 0) throw Error::posix(problem, path);

  int status = 0;
  checkSystemCall(TEMP_FAILURE_RETRY(::waitpid(child, &status, 0)), path);
  std::string output = contentOf(out);
  if (status == 0) return output;
  throw Error("SystemToolError", status,
              fmt::format("{} failed: {}", arguments.front(), output.substr(0, output.find('\n'))));
}

}  // namespace tavoro::platform
