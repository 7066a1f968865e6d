#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system/file_descriptor.h"
#include "transport/http.h"

namespace tavoro::transport {

/// A download under way: a hidden file that vanishes unless it is kept. Its calls block, and throw
/// `cannotWriteToFile`.
class DownloadFile {
 public:
  /// Creates what is missing of `folder`.
  explicit DownloadFile(const std::filesystem::path& folder);
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  ~DownloadFile();

  void append(std::string_view bytes);

  /// Gives the file `name`, or "name (2)" and so on where that is taken, and returns its path.
  std::filesystem::path keep(const std::string& name);

 private:
  std::string temporary_;
  platform::FileDescriptor descriptor_;
};

/// The name from "Content-Disposition", else the end of the URL's path, else "download". Whatever the server
/// sent, it names a visible file directly inside a folder.
std::string suggestedFileName(const HTTPURLResponse& response);

}  // namespace tavoro::transport
