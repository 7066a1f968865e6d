#include "transport/curl/attempt.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "transport/curl/form.h"
#include "transport/pinning.h"
#include "transport/url_error.h"

namespace tavoro::transport::curl {
namespace {

/// Of an answer that is kept in memory. A download's error page has no time limit to end it.
constexpr std::size_t largestBody = std::size_t{64} << 20;

URLError classify(CURLcode result, long systemError) {
  using enum URLError;
  switch (result) {
    case CURLE_ABORTED_BY_CALLBACK:
      return cancelled;
    case CURLE_URL_MALFORMAT:
      return badURL;
    case CURLE_OPERATION_TIMEDOUT:
      return timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return cannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return systemError == ENETUNREACH || systemError == ENETDOWN ? notConnectedToInternet
                                                                   : cannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_SEND_FAIL_REWIND:
      return networkConnectionLost;
    case CURLE_UNSUPPORTED_PROTOCOL:  // an answer that is not HTTP: the URL's scheme has been checked
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return badServerResponse;
    case CURLE_READ_ERROR:
      return fileDoesNotExist;
    case CURLE_SSL_CONNECT_ERROR:
      return secureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return serverCertificateUntrusted;
    default:
      return unknown;
  }
}

/// In libcurl's notation; nothing for a server that is not pinned. A proxy's own pins are not enough, or a
/// pinned resolver could name itself as the proxy and be sent the tokens.
std::optional<std::string> pinsFor(const SessionRequest& request, const PinningValidator& validator) {
  const PinnedDomain* own = validator.find(request.origin().host);
  const PinnedDomain* proxied = nullptr;
  if (const auto& host = request.proxiedHost())
    proxied = validator.find(valueOrThrow(Origin::of("https://" + *host)).host);
  if (own == nullptr && proxied == nullptr) return std::nullopt;

  std::string pins = "sha256//";  // no key meets this one
  for (const std::string& hash : (own != nullptr ? own : proxied)->publicKeyHashes) {
    if (proxied == nullptr || std::ranges::count(proxied->publicKeyHashes, hash) != 0)
      pins += ";sha256//" + hash;
  }
  return pins;
}

}  // namespace

Attempt::Attempt(const Order& order) : order_(order), request_(order.request.request()) {
  if (order.downloadFolder) file_ = std::make_unique<DownloadFile>(*order.downloadFolder);
  set(easy_, CURLOPT_URL, request_.url.c_str());
  set(easy_, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  set(easy_, CURLOPT_SHARE, order.cookies->share());
  set(easy_, CURLOPT_COOKIEFILE, "");  // turns cookies on, and reads no file
  set(easy_, CURLOPT_ERRORBUFFER, errorText_.data());
  set(easy_, CURLOPT_NOSIGNAL, 1L);
  set(easy_, CURLOPT_QUICK_EXIT, 1L);  // or a time-out would block the queue until the name lookup ends
  set(easy_, CURLOPT_PREREQFUNCTION, &onSend);
  set(easy_, CURLOPT_PREREQDATA, this);
  set(easy_, CURLOPT_HEADERFUNCTION, &onHeader);
  set(easy_, CURLOPT_HEADERDATA, this);
  set(easy_, CURLOPT_WRITEFUNCTION, &onBody);
  set(easy_, CURLOPT_WRITEDATA, this);
  if (order.progress) {
    set(easy_, CURLOPT_XFERINFOFUNCTION, &onProgress);
    set(easy_, CURLOPT_XFERINFODATA, this);
    set(easy_, CURLOPT_NOPROGRESS, 0L);
  }
  setTrust();
  setTimeLimits();
  setBody();
  setHeaders();
}

void Attempt::setTrust() {
  const Trust& trust = *order_.trust;
  if (trust.authorities) {
    set(easy_, CURLOPT_CAINFO, trust.authorities->c_str());
    set(easy_, CURLOPT_CAPATH, nullptr);
  } else if (curl_version_info(CURLVERSION_NOW)->capath != nullptr) {
    // The system's folder is read as needed, where its bundle would be parsed whole for every connection.
    set(easy_, CURLOPT_CAINFO, nullptr);
  }
  if (trust.acceptsAnyServer) {
    set(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
    set(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
  } else if (trust.pinning) {
    if (const auto pins = pinsFor(order_.request, *trust.pinning))
      set(easy_, CURLOPT_PINNEDPUBLICKEY, pins->c_str());
  }
}

void Attempt::setTimeLimits() {
  using std::chrono::ceil;
  // To libcurl, zero would mean no limit.
  const auto limit =
      std::clamp<platform::Duration>(request_.timeout, std::chrono::milliseconds(1), std::chrono::weeks(1));
  const long milliseconds = ceil<std::chrono::milliseconds>(limit).count();
  set(easy_, CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
  if (order_.upload || order_.downloadFolder) {
    set(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(easy_, CURLOPT_LOW_SPEED_TIME, long{ceil<std::chrono::seconds>(limit).count()});
  } else {
    set(easy_, CURLOPT_TIMEOUT_MS, milliseconds);
  }
}

void Attempt::setBody() {
  if (order_.upload) {
    form_ = makeForm(easy_, request_.body, *order_.upload);
    set(easy_, CURLOPT_MIMEPOST, form_.get());
  } else if (request_.method != HTTPMethod::get) {
    set(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    set(easy_, CURLOPT_POSTFIELDS, request_.body.data());
  }
  constexpr std::array verbs{"DELETE", "GET", "POST", "PUT"};
  set(easy_, CURLOPT_CUSTOMREQUEST, verbs.at(std::to_underlying(request_.method)));
}

// To libcurl, "Name;" is an empty header and "Name:" leaves out one of its own.
void Attempt::setHeaders() {
  HTTPHeaders headers = request_.headers;
  if (form_)
    headers.erase("Content-Type");
  else if (!headers.contains("Content-Type"))
    append(headers_, "Content-Type:");
  append(headers_, "Expect:");
  for (const auto& [name, value] : headers)
    append(headers_, (name + (value.empty() ? ";" : ": ")).append(value));
  set(easy_, CURLOPT_HTTPHEADER, headers_.get());
}

// libcurl repeats any request by itself when a reused connection closes without an answer.
int Attempt::onSend(void* attempt, char*, char*, int, int) {
  auto& self = *static_cast<Attempt*>(attempt);
  if (self.request_.method != HTTPMethod::post || !std::exchange(self.mayHaveTakenEffect_, true))
    return CURL_PREREQFUNC_OK;
  self.stoppedBy_ = urlError(URLError::networkConnectionLost, {}, false);
  return CURL_PREREQFUNC_ABORT;
}

// libcurl takes an answer that breaks off within its head for a whole one without a body.
std::size_t Attempt::onHeader(char* bytes, std::size_t, std::size_t count, void* attempt) {
  auto& self = *static_cast<Attempt*>(attempt);
  const std::string_view line(bytes, count);
  if ((line == "\r\n" || line == "\n") && self.info(CURLINFO_RESPONSE_CODE) >= 200) self.hasWholeHead_ = true;
  return count;
}

std::size_t Attempt::onBody(char* bytes, std::size_t, std::size_t count, void* attempt) {
  auto& self = *static_cast<Attempt*>(attempt);
  try {
    if (self.file_ && self.info(CURLINFO_RESPONSE_CODE) / 100 == 2)
      self.file_->append({bytes, count});
    else if (self.body_.size() + count <= largestBody)
      self.body_.append(bytes, count);
    else
      throw urlError(URLError::badServerResponse, "it is too large", !self.mayHaveTakenEffect_);
    return count;
  } catch (...) {
    self.stoppedBy_ = Error::current();
    return CURL_WRITEFUNC_ERROR;
  }
}

int Attempt::onProgress(void* attempt, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
  auto& self = *static_cast<Attempt*>(attempt);
  if (sent > self.reportedProgress_) {
    self.reportedProgress_ = sent;
    self.order_.progress({sent, total});
  }
  return 0;
}

long Attempt::info(CURLINFO what) const {
  long value = 0;
  curl_easy_getinfo(transfer(), what, &value);
  return value;
}

HTTPURLResponse Attempt::response() const {
  HTTPURLResponse response{.url = request_.url, .statusCode = static_cast<int>(info(CURLINFO_RESPONSE_CODE))};
  curl_header* header = nullptr;
  while ((header = curl_easy_nextheader(transfer(), CURLH_HEADER, -1, header)) != nullptr) {
    if (curl_strequal(header->name, "Set-Cookie") != 0) {
      response.setCookies.emplace_back(header->value);
    } else if (const auto [entry, isFirst] = response.headers.emplace(header->name, header->value);
               !isFirst) {
      entry->second.append(", ").append(header->value);
    }
  }
  return response;
}

Result<HTTPURLResponse> Attempt::outcome(CURLcode result) const {
  if (stoppedBy_) return failure(*stoppedBy_);
  if (result == CURLE_OK && hasWholeHead_) return response();
  if (result == CURLE_OK) result = CURLE_PARTIAL_FILE;
  const URLError kind = classify(result, info(CURLINFO_OS_ERRNO));
  const Error error = urlError(kind, errorText_.data(), !mayHaveTakenEffect_);
  if (kind == URLError::serverCertificateUntrusted)
    order_.request.recordTLSFailure(error.localizedDescription());
  return failure(error);
}

}  // namespace tavoro::transport::curl
