#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "support/temporary_folder.h"

namespace tavoro::test {

/// Asks again and again until `condition` holds, for a change in another process that gives no signal.
/// Throws, naming `what`, when patience runs out.
void eventually(std::string_view what, const std::function<bool()>& condition);

/// A running program, found by PATH. It is killed when this is dropped.
class Process {
 public:
  explicit Process(std::vector<std::string> arguments);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  pid_t id() const { return id_; }
  bool isRunning();

  /// Its exit status, or 128 plus the signal that ended it. Throws when patience runs out.
  int wait();

  /// Sends `signal` and waits.
  int end(int signal);

  std::string output() const { return contentOf(streams_ / "output"); }
  std::string errors() const { return contentOf(streams_ / "errors"); }

 private:
  const TemporaryFolder streams_;
  pid_t id_ = 0;
  std::optional<int> status_;
};

/// Runs a bash script and gives its output. Throws when one of its commands fails.
std::string shell(const std::string& script);

}  // namespace tavoro::test
