#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "transport/cookie_storage.h"
#include "transport/curl/handles.h"
#include "transport/download_file.h"
#include "transport/session.h"

namespace tavoro::transport::curl {

/// How a server is judged.
struct Trust {
  bool acceptsAnyServer = false;
  std::optional<std::filesystem::path> authorities;
  std::shared_ptr<const PinningValidator> pinning;
};

/// All that is needed to send a request.
struct Order {
  SessionRequest request;
  std::shared_ptr<const Trust> trust;
  std::shared_ptr<HTTPCookieStorage> cookies;
  std::optional<UploadPayload> upload;
  Session::ProgressCallback progress;
  /// With one, a 2xx answer goes into a file there.
  std::optional<std::filesystem::path> downloadFolder;
};

/// One sending of an order, which must outlive it: a libcurl transfer and what it receives.
class Attempt {
 public:
  /// Throws when a file cannot be read or created.
  explicit Attempt(const Order& order);
  Attempt(const Attempt&) = delete;
  Attempt& operator=(const Attempt&) = delete;

  CURL* transfer() const { return easy_.get(); }

  /// What it comes to that the transfer has ended with `result`. A TLS failure is recorded in the request.
  Result<HTTPURLResponse> outcome(CURLcode result) const;

  std::string takeBody() { return std::move(body_); }
  std::unique_ptr<DownloadFile> takeFile() { return std::move(file_); }

 private:
  static int onSend(void* attempt, char*, char*, int, int);
  static std::size_t onHeader(char* bytes, std::size_t, std::size_t count, void* attempt);
  static std::size_t onBody(char* bytes, std::size_t, std::size_t count, void* attempt);
  static int onProgress(void* attempt, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent);

  void setTrust();
  void setTimeLimits();
  void setBody();
  void setHeaders();
  long info(CURLINFO what) const;
  HTTPURLResponse response() const;

  const Order& order_;
  const URLRequest& request_;
  bool mayHaveTakenEffect_ = false;
  bool hasWholeHead_ = false;
  curl_off_t reportedProgress_ = 0;
  std::string body_;
  std::unique_ptr<DownloadFile> file_;
  /// Why one of the callbacks stopped the transfer.
  std::optional<Error> stoppedBy_;
  std::array<char, CURL_ERROR_SIZE> errorText_{};
  List headers_;
  Form form_;
  Easy easy_ = makeEasy();  // last, because it refers to the others
};

}  // namespace tavoro::transport::curl
