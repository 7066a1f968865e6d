#include <filesystem>
#include <string>

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"
#include "platform/system/file_descriptor.h"

// A running program is the one that it was started from, whatever becomes of its file meanwhile, as upgrades
// and linkers replace files under running programs.
namespace tavoro::test {
namespace {

namespace fs = std::filesystem;

/// A copy of bash, which opens a new TCP connection, from a forked child, or a new UDP socket to the server
/// whenever it is told to.
class Program {
 public:
  Program(const fs::path& file, const fs::path& folder)
      : commands_(folder / (file.filename().string() + ".commands")),
        process_({file, "-c", script(commands_)}) {
    ::mkfifo(commands_.c_str(), 0600);
    eventually("the program to listen", [&] {
      writer_ = platform::FileDescriptor(::open(commands_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      return writer_.get() >= 0;
    });
  }

  /// The interfaces by which its next connection and its next UDP socket leave.
  std::pair<std::string, std::string> routes() {
    const Socket listener = Socket::server(SOCK_STREAM, server4);
    tell(fmt::format("tcp {}", listener.local().port));
    const std::string tcp = interfaceOf(listener.accept().peer());
    const Socket server = Socket::server(SOCK_DGRAM, server4);
    tell(fmt::format("udp {}", server.local().port));
    return {tcp, interfaceOf(server.receiveFrom().sender)};
  }

 private:
  static std::string script(const fs::path& commands) {
    return fmt::format(R"(while ! [ -p {0} ]; do sleep 0.01; done
while read -r kind port; do
  if [ "$kind" = tcp ]; then (exec 3<>/dev/tcp/{1}/$port; echo hello >&3); else echo hello >/dev/udp/{1}/$port; fi
done <{0})",
                       commands.native(), server4);
  }

  void tell(const std::string& command) {
    const std::string line = command + "\n";
    ASSERT_EQ(::write(writer_.get(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  const fs::path commands_;
  Process process_;
  platform::FileDescriptor writer_;
};

struct Replacement {
  const char* name;
  const char* script;  ///< Replaces the file $1 by a copy of $2.
};

constexpr Replacement replacements[] = {
    {"renamed over", R"(cp "$2" "$1.new" && mv "$1.new" "$1")"},
    {"unlinked and made anew", R"(rm "$1" && cp "$2" "$1")"},
    {"moved aside and made anew", R"(mv "$1" "$1.old" && cp "$2" "$1")"},
};

void replace(const Replacement& replacement, const fs::path& file) {
  shell(fmt::format("set -- '{}' '{}'; {}", file.native(), installedProgram("bash"), replacement.script));
}

LAB_TEST(ProgramIdentity, ARunningProgramKeepsItsRouteWhateverBecomesOfItsFile) {
  struct Case {
    std::string tunnel, mode, listed, other;
  };
  for (const auto& [tunnel, mode, listed, other] :
       {Case{"full", "exclusion", "eth0", "wg0"}, Case{"narrow", "inclusion", "wg0", "eth0"}}) {
    lab("tunnel-up " + tunnel);
    const TemporaryFolder temporary;
    const fs::path folder = fs::canonical(temporary.path());
    for (const char* name : {"early", "late", "unlisted"}) fs::copy(installedProgram("bash"), folder / name);
    // Known from the start of the extension on, and from its own start.
    Program early(folder / "early", folder);
    const Extension extension({mode, {folder / "early", folder / "late"}});
    Program unlisted(folder / "unlisted", folder);
    for (const Replacement& replacement : replacements) {
      SCOPED_TRACE(fmt::format("{}, the file {}", mode, replacement.name));
      fs::remove(folder / "late");
      fs::copy(installedProgram("bash"), folder / "late");
      Program late(folder / "late", folder);
      replace(replacement, folder / "late");
      EXPECT_EQ(late.routes(), std::pair(listed, listed));
    }
    replace(replacements[2], folder / "early");
    replace(replacements[2], folder / "unlisted");
    EXPECT_EQ(early.routes(), std::pair(listed, listed));
    EXPECT_EQ(unlisted.routes(), std::pair(other, other));
    lab("tunnel-down");
  }
}

}  // namespace
}  // namespace tavoro::test
