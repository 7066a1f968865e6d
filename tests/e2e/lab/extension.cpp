/*
 * Runs the extension as a child process and watches it from outside. A temporary folder holds its
 * configuration, its log and the socket on which it reports to its service manager, a part that
 * the test plays. Waits read that socket or the log, and usage is read from /proc and the
 * process's clock. The socket must be bound before the process starts, or an early report would be
 * lost.
 */
#include "e2e/lab/extension.h"

#include <array>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "e2e/lab/lab.h"

namespace tavoro::test {
namespace {

using platform::checkSystemCall;

// Doesn't block, so that a reader can empty the socket and then look at something else.
platform::FileDescriptor listenForNotifications(const std::string& path) {
  platform::FileDescriptor socket(
      checkSystemCall(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0), "socket"));
  sockaddr_un address{.sun_family = AF_UNIX};
  // One byte is left as the terminating zero, so on Linux the path must fit in 107 characters.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  checkSystemCall(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), path);
  return socket;
}

// `env` replaces itself with the extension, so the process id stays the same, and signals, limits
// and usage readings reach the extension itself.
std::vector<std::string> command(const std::filesystem::path& folder, const std::string& configurationFile,
                                 unsigned workers) {
  std::vector<std::string> words{"env",
                                 "NOTIFY_SOCKET=" + (folder / "notify").string(),
                                 "XDG_STATE_HOME=" + folder.string(),
                                 builtProgram("ferrolite-extension"),
                                 "--configuration",
                                 configurationFile,
                                 "--tunnel-interface",
                                 "wg0"};
  if (workers != 0) words.insert(words.end(), {"--workers", std::to_string(workers)});
  return words;
}

}  // namespace

std::string ExtensionSettings::json() const {
  return nlohmann::json{{"ferroliteMode", mode}, {"appIDs", appIDs}, {"ips", ips}, {"dnsServers", dnsServers}}
      .dump();
}

// Members are initialised in the order of their declaration: the folder, the socket in it, then
// the process, whose configuration is written while its arguments are made.
Extension::Extension(Start start, std::string_view configurationText, unsigned workers)
    : notifications_(listenForNotifications(folder_ / "notify")),
      process_(command(folder_.path(), folder_.write("configuration.json", configurationText), workers)) {
  if (start == Start::waitUntilReady) waitUntilReady();
}

// Stops first, so that a bad exit status also counts as a failure and brings out the log.
// Exceptions are caught here because one that left a destructor would end the test program.
Extension::~Extension() {
  if (!isStopped_) {
    EXPECT_NO_THROW(EXPECT_EQ(stop(), 0));
  }
  if (!testing::Test::HasFailure() && std::uncaught_exceptions() == 0) return;
  constexpr std::size_t shown = 6000;
  // Shows the last 6000 characters, or the whole text if it is shorter.
  for (const std::string& text : {process_.errors(), log()})
    std::cout << "---- from the extension:\n" << text.substr(text.size() - std::min(shown, text.size()));
}

void Extension::waitUntilReady() {
  waitForNotification("READY=1");
}

void Extension::waitForNotification(std::string_view text) {
  eventually(text, [&] {
    std::array<char, 256> message{};
    // Reads until the text is found or nothing is waiting. Messages passed over are gone, so wait
    // for them in the order they are sent; those after the match stay for the next call.
    while (::recv(notifications_.get(), message.data(), message.size() - 1, 0) > 0) {
      if (std::string_view(message.data()).contains(text)) return true;
      // Otherwise a short message would be followed by the tail of a longer one before it.
      message.fill('\0');
    }
    // Looked at only after the socket is empty, so a message sent just before the end is still
    // found.
    if (!process_.isRunning()) throw std::runtime_error("The extension has ended: " + process_.errors());
    return false;
  });
}

int Extension::stop(int signal) {
  // Set first, so that the destructor doesn't try again even if this throws.
  isStopped_ = true;
  return process_.end(signal);
}

void Extension::whileHeld(const std::function<void()>& action) {
  ::kill(process_.id(), SIGSTOP);
  // SIGSTOP takes effect in its own time, so this waits until the process really stands still. It
  // also returns if the process has ended, and WNOWAIT leaves the status for `process_` to
  // collect.
  siginfo_t held{};
  ::waitid(P_PID, process_.id(), &held, WSTOPPED | WEXITED | WNOWAIT);
  action();
  ::kill(process_.id(), SIGCONT);
}

std::string Extension::log() const {
  std::string text;
  std::error_code missing;
  // Before the extension has made the folder, the error code turns this into an empty loop, and
  // the log is empty.
  for (const auto& file : std::filesystem::directory_iterator(folder_ / "tavorovpn/Logs", missing))
    text += contentOf(file);
  return text;
}

void Extension::waitForLog(std::string_view text) const {
  eventually(text, [&] { return log().contains(text); });
}

Usage::Usage(Extension& extension) {
  const std::filesystem::path folder = "/proc/" + std::to_string(extension.process().id());
  descriptors = std::distance(std::filesystem::directory_iterator(folder / "fd"), {});
  long size = 0;
  // The second number is the resident memory in pages: 2560 pages of 4096 bytes make 10 MiB.
  std::ifstream(folder / "statm") >> size >> memory;
  memory *= ::sysconf(_SC_PAGESIZE);
  clockid_t clock{};
  timespec used{};
  ::clock_getcpuclockid(extension.process().id(), &clock);
  ::clock_gettime(clock, &used);
  processorTime = std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

void expectMemoryWithin(long growth, const Usage& before, Extension& extension) {
  if (isSanitized) return;
  EXPECT_LT(Usage(extension).memory - before.memory, growth);
}

// The result is built directly in the caller's variable, so the extension is never moved or
// stopped on the way.
Extension claimEverything() {
  lab("tunnel-up full");
  return Extension({"exclusion", {thisProgram()}});
}

}  // namespace tavoro::test
