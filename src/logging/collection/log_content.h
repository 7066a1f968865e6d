#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/system_log/system_log_store.h"

namespace tavoro::logging {

/// A source of log text, such as a bug report attaches. A text that could be collected begins with "==> " and
/// the line of `debugInfoString()`, and is valid UTF-8.
class LogContent {
 public:
  using Callback = std::function<void(std::string text)>;

  virtual ~LogContent() = default;

  /// Returns at once and calls back on a background queue. The source need not outlive the call.
  virtual void loadContent(Callback callback) const = 0;
};

/// The application's log file and its archives, oldest first. Those that can't be read are left out.
class AppLogContent final : public LogContent {
 public:
  explicit AppLogContent(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void loadContent(Callback callback) const override;

 private:
  std::filesystem::path folder_;
};

/// One file; the empty text when it can't be read.
class FileLogContent final : public LogContent {
 public:
  explicit FileLogContent(std::filesystem::path file) : file_(std::move(file)) {}

  void loadContent(Callback callback) const override;

 private:
  std::filesystem::path file_;
};

class NetworkExtensionLogProvider {
 public:
  virtual ~NetworkExtensionLogProvider() = default;

  /// Gives no text when the extension's log can't be had.
  virtual void fetchLogs(std::function<void(std::optional<std::string>)> completion) = 0;
};

/// A network extension's log; the empty text when it can't be had. It calls back wherever the provider
/// answers.
class NELogContent final : public LogContent {
 public:
  explicit NELogContent(std::shared_ptr<NetworkExtensionLogProvider> neLogProvider)
      : neLogProvider_(std::move(neLogProvider)) {}

  void loadContent(Callback callback) const override;

 private:
  std::shared_ptr<NetworkExtensionLogProvider> neLogProvider_;
};

/// The system log's messages that pass `filter`; "Error collecting logs: " and the reason when it can't be
/// read.
class OSLogContent final : public LogContent {
 public:
  using Filter = std::function<bool(const platform::StoredLogEntry&)>;

  /// Without `since`, from the latest boot.
  explicit OSLogContent(platform::SystemLogScope scope, std::optional<platform::Date> since = {},
                        Filter filter = {})
      : scope_(scope), since_(since), filter_(std::move(filter)) {}

  void loadContent(Callback callback) const override;

 private:
  std::string collect() const;

  platform::SystemLogScope scope_;
  std::optional<platform::Date> since_;
  Filter filter_;
};

}  // namespace tavoro::logging
