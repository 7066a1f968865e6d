#include "logging/file_log_handler.h"

#include "platform/dependencies/immortal.h"

namespace tavoro::logging {

using platform::DispatchQueue;

FileLogHandler::FileLogHandler(std::filesystem::path fileUrl,
                               std::shared_ptr<const QXLogFormatter> lineFormatter,
                               std::shared_ptr<FileManagerWrapper> fileManager, LogRotation rotation)
    : ParentLogHandler(std::move(lineFormatter)) {
  auto file =
      std::make_unique<RotatingLogFile>(std::move(fileUrl), std::move(fileManager), std::move(rotation));
  spool_ = std::make_shared<platform::LogSpool>(
      queue(), [file = std::move(file)](std::span<const std::string_view> lines) { file->write(lines); });
}

void FileLogHandler::log(const LogEntry& entry) {
  spool_->append({format(entry), "\r\n"}, entry.level <= Level::debug);
}

void FileLogHandler::flush() {
  spool_->flush();
}

DispatchQueue FileLogHandler::queue() {
  static platform::Immortal<DispatchQueue> shared(DispatchQueue::background("FileLogHandler"));
  return *shared;
}

}  // namespace tavoro::logging
