#pragma once

#include <filesystem>
#include <memory>

#include "support/temporary_folder.h"

namespace tavoro::test {

/// For its lifetime the process's session bus is a private one, with a real keyring daemon on it.
class SecretService {
 public:
  SecretService();
  ~SecretService();

  /// Starts the daemon anew over the same keyring, unlocked.
  void restart();

  /// Locks the keyring. Nobody is there to answer the prompt that would unlock it.
  void lock() const;

  /// Leaves the bus without a Secret Service.
  void stop();

  /// Where the daemon keeps its files.
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  class Daemon;

  TemporaryFolder home_;
  std::unique_ptr<Daemon> bus_;
  std::unique_ptr<Daemon> keyring_;
};

}  // namespace tavoro::test
