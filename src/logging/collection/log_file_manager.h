#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace tavoro::logging {

class LogFileManager {
 public:
  virtual ~LogFileManager() = default;

  /// Where the log file of that name lies. Throws for a user without a home.
  virtual std::filesystem::path getFileUrl(std::string_view named) const = 0;

  /// Makes `logs` the whole content of that file. A failure goes only to the system log.
  virtual void dump(std::string_view logs, std::string_view toFile) const = 0;
};

/// Uses the folder given after the launch argument "-LogDirectory", when it is one, and else the user's.
class LogFileManagerImplementation final : public LogFileManager {
 public:
  static constexpr std::string_view logDirLaunchArgument = "-LogDirectory";

  std::filesystem::path getFileUrl(std::string_view named) const override;
  void dump(std::string_view logs, std::string_view toFile) const override;
};

class LogFileManagerFactory {
 public:
  virtual ~LogFileManagerFactory() = default;

  virtual std::unique_ptr<LogFileManager> makeLogFileManager() = 0;
};

}  // namespace tavoro::logging
