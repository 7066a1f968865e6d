#include "transport/download_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/system/utf8.h"
#include "transport/curl/handles.h"
#include "transport/url_error.h"

namespace tavoro::transport {
namespace {

using std::filesystem::path;

// Leaves room for a number within the 255 bytes that file systems allow.
constexpr std::size_t longestName = 240;

[[noreturn]] void failToWrite(const Error& cause) {
  throw urlError(URLError::cannotWriteToFile, cause.localizedDescription());
}

std::string nameInDisposition(std::string_view disposition) {
  constexpr std::string_view key = "filename=";
  const std::size_t start = disposition.find(key);
  if (start == std::string_view::npos) return {};
  std::string_view value = disposition.substr(start + key.size());
  const bool isQuoted = value.starts_with('"');
  if (isQuoted) value.remove_prefix(1);
  return std::string(value.substr(0, value.find(isQuoted ? '"' : ';')));
}

std::string pathOf(const std::string& url) {
  const curl::URL parsed(curl_url());
  curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  return curl::partOf(parsed, CURLUPART_PATH, CURLU_URLDECODE);
}

std::string madeSafe(std::string name) {
  name.erase(0, name.find_last_of("/\\") + 1);
  name = platform::replacingInvalidUTF8(name);
  std::erase_if(name, [](unsigned char c) { return c < ' ' || c == 0x7f; });
  name.erase(0, name.find_first_not_of(".- "));
  name.resize(std::min(name.size(), longestName));
  while (!platform::isValidUTF8(name)) name.pop_back();
  return name;
}

}  // namespace

DownloadFile::DownloadFile(const path& folder) : temporary_(folder / ".download-XXXXXX") {
  try {
    platform::createFolders(folder);
    descriptor_ = platform::FileDescriptor(
        platform::checkSystemCall(::mkostemp(temporary_.data(), O_CLOEXEC), folder.native()));
  } catch (const Error& error) {
    failToWrite(error);
  }
}

DownloadFile::~DownloadFile() {
  if (descriptor_) ::unlink(temporary_.c_str());
}

void DownloadFile::append(std::string_view bytes) {
  try {
    platform::writeAll(descriptor_, bytes, temporary_);
  } catch (const Error& error) {
    failToWrite(error);
  }
}

path DownloadFile::keep(const std::string& name) {
  if (::fsync(descriptor_.get()) != 0) failToWrite(Error::posix(errno));
  const path wanted = path(temporary_).replace_filename(name);
  path file = wanted;
  for (int number = 2;
       ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0; ++number) {
    if (errno != EEXIST) failToWrite(Error::posix(errno, file.native()));
    file.replace_filename(wanted.stem().native() + " (" + std::to_string(number) + ")" +
                          wanted.extension().native());
  }
  descriptor_ = {};
  return file;
}

std::string suggestedFileName(const HTTPURLResponse& response) {
  const std::string disposition = headerValue(response.headers, "Content-Disposition").value_or("");
  for (const std::string& candidate : {nameInDisposition(disposition), pathOf(response.url)}) {
    if (std::string name = madeSafe(candidate); !name.empty()) return name;
  }
  return "download";
}

}  // namespace tavoro::transport
