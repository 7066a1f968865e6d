/*
 * Runs other programs with their output kept in files, and waits for them by polling. A Process is
 * spawned with its streams on a temporary folder, and isRunning collects its exit status without
 * blocking. Waiting, ending and destruction go through isRunning first, so a status already
 * collected is not asked for again. The shell function runs a script to its end this way.
 */
#include "e2e/lab/process.h"

#include <csignal>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error/error.h"
#include "support/waiting.h"

namespace tavoro::test {

void eventually(std::string_view what, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("Gave up waiting for " + std::string(what));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Process::Process(std::vector<std::string> arguments) {
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  // The list must end in a null; the other pointers borrow from `arguments`, which outlives the
  // spawn.
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (streams_ / "output").c_str(),
                                     O_WRONLY | O_CREAT, 0600);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (streams_ / "errors").c_str(),
                                     O_WRONLY | O_CREAT, 0600);
  const int error = ::posix_spawnp(&id_, pointers[0], &actions, nullptr, pointers.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number and does not set errno.
  if (error != 0) throw Error::posix(error, arguments[0]);
}

Process::~Process() {
  if (!isRunning()) return;
  ::kill(id_, SIGKILL);
  ::waitpid(id_, nullptr, 0);
}

bool Process::isRunning() {
  // Once reaped, the id may pass to another process, so it is not asked about again. Exit status 3
  // gives 3; SIGKILL, signal 9, gives 137.
  if (int status = 0; !status_ && ::waitpid(id_, &status, WNOHANG) == id_)
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return !status_;
}

int Process::wait() {
  eventually("the end of a program", [this] { return !isRunning(); });
  return *status_;
}

int Process::end(int signal) {
  if (isRunning()) ::kill(id_, signal);
  return wait();
}

std::string shell(const std::string& script) {
  Process bash({"bash", "-ec", script});
  if (bash.wait() != 0) throw std::runtime_error(script + ": " + bash.errors());
  return bash.output();
}

}  // namespace tavoro::test
