#pragma once

#include <filesystem>
#include <memory>

#include "logging/parent_log_handler.h"
#include "logging/rotating_log_file.h"
#include "platform/system_log/log_spool.h"

namespace tavoro::logging {

/// Writes each entry as a line of a rotating file. The logging thread only formats it. When the disk can't
/// keep up, lines are dropped, those of the debug and trace levels first. Lines that wait outlive the
/// handler.
class FileLogHandler final : public ParentLogHandler {
 public:
  FileLogHandler(std::filesystem::path fileUrl, std::shared_ptr<const QXLogFormatter> lineFormatter,
                 std::shared_ptr<FileManagerWrapper> fileManager, LogRotation rotation = {});

  void log(const LogEntry& entry) override;
  void flush() override;

  /// Where all handlers' files are written. What runs there sees no rotation half done.
  static platform::DispatchQueue queue();

 private:
  std::shared_ptr<platform::LogSpool> spool_;
};

}  // namespace tavoro::logging
