#pragma once

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/lab/process.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::test {

struct ExtensionSettings {
  /// The text of the configuration file.
  std::string json() const;

  std::string mode;
  std::vector<std::string> appIDs;
  std::vector<std::string> ips;
  std::vector<std::string> dnsServers;
  unsigned workers = 0;  ///< 0 for one for each core.
};

/// The real extension, running in the lab with wg0 as its tunnel. Unless the test has ended it, it is stopped
/// when dropped and must then exit with status 0. After a failure its output and log are printed.
class Extension {
 public:
  enum class Start { waitUntilReady, doNotWait };

  explicit Extension(const ExtensionSettings& settings, Start start = Start::waitUntilReady)
      : Extension(start, settings.json(), settings.workers) {}

  Extension(Start start, std::string_view configurationText, unsigned workers = 0);
  ~Extension();

  /// Waits for READY=1. Throws when the program ends first.
  void waitUntilReady();

  /// Gives its exit status.
  int stop(int signal = SIGTERM);

  /// The log file with its archive.
  std::string log() const;
  void waitForLog(std::string_view text) const;

  Process& process() { return process_; }

  /// Calls `action` while the extension stands still, so that packets pile up in the kernel's queues.
  void whileHeld(const std::function<void()>& action);

 private:
  const TemporaryFolder folder_;
  const platform::FileDescriptor notifications_;
  Process process_;
  bool isStopped_ = false;
};

/// Brings up a full tunnel and an extension that claims every flow of the test, to send it by the cable.
Extension claimEverything();

}  // namespace tavoro::test
