#pragma once

#include <chrono>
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

  /// Waits for a message to the service manager that holds `text`, such as "STATUS=...", reading those
  /// before it. Throws when the program ends first.
  void waitForNotification(std::string_view text);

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

// A sanitizer makes the extension many times slower, and its memory figures meaningless.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool isSanitized = true;
#else
constexpr bool isSanitized = false;
#endif

/// What the extension's process holds and has used.
struct Usage {
  explicit Usage(Extension& extension);

  long descriptors = 0;
  long memory = 0;
  std::chrono::nanoseconds processorTime{};
};

/// Unless sanitized, expects the extension's memory to have grown by less than `growth` bytes since `before`.
void expectMemoryWithin(long growth, const Usage& before, Extension& extension);

/// Brings up a full tunnel and an extension that claims every flow of the test, to send it by the cable.
Extension claimEverything();

}  // namespace tavoro::test
