#include "logging/collection/log_content.h"

#include <array>
#include <utility>

#include <fmt/core.h>
#include <re2/re2.h>

#include "logging/collection/device_info.h"
#include "logging/file_manager.h"
#include "logging/timestamps.h"
#include "platform/dependencies/dependencies.h"
#include "platform/files/files.h"
#include "platform/runtime/dispatch_queue.h"
#include "platform/system/utf8.h"

namespace tavoro::logging {
namespace {

using Path = std::filesystem::path;

std::string withHeader(std::string_view body) {
  return "==> " + debugInfoString() + "\n" + platform::replacingInvalidUTF8(body);
}

void loadInBackground(std::function<std::string()> collect, LogContent::Callback callback) {
  platform::DispatchQueue::background("LogContent")
      .async([collect = std::move(collect), callback = std::move(callback)] { callback(collect()); });
}

std::vector<Path> logFiles(const Path& folder) {
  FileManager fileManager;
  std::vector<Path> files;
  try {
    files = fileManager.contentsOfDirectory(folder);
  } catch (const Error&) {
    return {};
  }
  const RE2 logName(R"(TavoroVPN(.\d+_[\d\w\-]+)?.log)");
  std::erase_if(files,
                [&](const Path& file) { return !RE2::PartialMatch(file.filename().native(), logName); });
  fileManager.fileCreationDateSort(files);
  return files;
}

std::string collectFolder(const Path& folder) {
  std::string body;
  for (const Path& file : logFiles(folder)) {
    if (const Result<std::string> text = platform::readFile(file)) body.append(*text).append("\n");
  }
  return withHeader(body);
}

std::string collectFile(const Path& file) {
  const Result<std::string> text = platform::readFile(file);
  return text ? withHeader(*text) : "";
}

std::string lineOf(const platform::StoredLogEntry& entry) {
  constexpr std::array levelNames{"DEBUG", "DEBUG", "INFO", "NOTICE", "ERROR", "FATAL"};
  std::string date;
  appendUTCTimestamp(date, entry.date);
  return fmt::format("{} | {} | {} | {} | {}\n", entry.process, entry.subsystem, date,
                     levelNames[std::to_underlying(entry.level)], entry.composedMessage);
}

}  // namespace

void AppLogContent::loadContent(Callback callback) const {
  loadInBackground(std::bind_front(collectFolder, folder_), std::move(callback));
}

void FileLogContent::loadContent(Callback callback) const {
  loadInBackground(std::bind_front(collectFile, file_), std::move(callback));
}

void NELogContent::loadContent(Callback callback) const {
  neLogProvider_->fetchLogs([callback = std::move(callback)](const std::optional<std::string>& text) {
    callback(text ? withHeader(*text) : "");
  });
}

void OSLogContent::loadContent(Callback callback) const {
  loadInBackground(std::bind_front(&OSLogContent::collect, *this), std::move(callback));
}

std::string OSLogContent::collect() const {
  try {
    std::string body;
    for (const auto& entry : platform::dependency<platform::SystemLogStoreKey>()(scope_, since_)) {
      if (!filter_ || filter_(entry)) body += lineOf(entry);
    }
    return withHeader(body);
  } catch (const Error& error) {
    return "Error collecting logs: " + error.localizedDescription();
  }
}

}  // namespace tavoro::logging
