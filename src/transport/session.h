#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "platform/system/data.h"
#include "transport/data_task.h"
#include "transport/session_request.h"
#include "transport/session_response_error.h"

namespace tavoro::transport {

class HTTPCookieStorage;
class PinningValidator;

/// How a call ended, to be read in the JSON form or in the decodable form.
struct SessionAnswer {
  /// Null when the request was refused before it was sent.
  DataTaskPtr task;
  SessionResult<std::string> body;

  /// The dictionary whatever the status; an empty body is `{}`.
  SessionResult<nlohmann::json> jsonDictionary() const;

  /// What `decode` makes of the body's text, an empty one being "{}". It fails when `decode` throws, and when
  /// the status is not 2xx: an error's body is no value, even if it happens to decode as one.
  template <class Decode, class T = std::invoke_result_t<const Decode&, std::string_view>>
  SessionResult<T> decoded(const Decode& decode) const {
    if (!body) return std::unexpected(body.error());
    if (!isSuccess()) return std::unexpected(notDecodable(std::nullopt));
    try {
      return SessionResult<T>(std::in_place, decode(body->empty() ? "{}" : std::string_view(*body)));
    } catch (...) {
      return std::unexpected(notDecodable(Error::current()));
    }
  }

 private:
  bool isSuccess() const;
  SessionResponseError notDecodable(std::optional<Error> cause) const;
};

/// The form fields "KeyPackets", "DataPacket" and "Signature".
struct PacketUpload {
  platform::Data keyPackets;
  std::variant<platform::Data, std::filesystem::path> dataPacket;
  std::optional<platform::Data> signature;
};

/// Files by the name of their form field.
using FileUpload = std::map<std::string, std::filesystem::path>;
using UploadPayload = std::variant<PacketUpload, FileUpload>;

/// In bytes of the request's body.
struct Progress {
  std::int64_t completedUnitCount = 0;
  std::int64_t totalUnitCount = 0;
};

struct SessionConfiguration {
  std::shared_ptr<HTTPCookieStorage> httpCookieStorage;
};

/// An HTTPS client that follows no redirects, and keeps no answer of more than 64 MiB in memory. Safe from
/// any thread.
///
/// Each call completes exactly once, also when the session is dropped meanwhile, and never inside the call
/// itself. Callbacks run on the session's queues with the caller's dependencies, and must not block.
class Session {
 public:
  using Completion = std::function<void(SessionAnswer answer)>;
  using ProgressCallback = std::function<void(Progress progress)>;
  using DownloadCompletion =
      std::function<void(std::optional<HTTPURLResponse> response, Result<std::filesystem::path> file)>;

  virtual ~Session() = default;

  /// How later calls judge a server. `noPinning` accepts any certificate. Otherwise the chain and the host
  /// name are verified, and then the pins of `pinning`, which may be null. A proxy of alternative routing
  /// must also meet those of the host that it stands in for.
  virtual void setChallenge(bool noPinning, std::shared_ptr<const PinningValidator> pinning) = 0;

  virtual const SessionConfiguration& sessionConfiguration() const = 0;

  /// Throws as `SessionRequest` does.
  SessionRequest generate(HTTPMethod method, const std::string& urlString,
                          const nlohmann::ordered_json& parameters, platform::Duration timeout,
                          RetryMode retryPolicy) const {
    return {method, urlString, parameters, timeout, retryPolicy};
  }

  /// `onDataTaskCreated`, which may be empty, is called inside this call. The time-out limits each attempt.
  virtual void request(SessionRequest request, const DataTaskCallback& onDataTaskCreated,
                       Completion completion) = 0;

  /// Sends a multipart form, with the request's parameters as its text fields. `progress` may be empty. Here
  /// and in a download the time-out limits a silence, not the whole transfer.
  virtual void upload(SessionRequest request, UploadPayload payload, ProgressCallback progress,
                      Completion completion) = 0;

  /// Streams a 2xx answer into a new file of `destinationDirectory`, named after what the server suggests or
  /// else the URL. It replaces no file, and a failure leaves none behind.
  virtual void download(SessionRequest request, std::filesystem::path destinationDirectory,
                        DownloadCompletion completion) = 0;

  /// Why the server of this request was not trusted, if it was not.
  std::optional<std::string> failsTLS(const SessionRequest& request) const { return request.tlsFailure(); }
};

class SessionFactoryInterface {
 public:
  virtual ~SessionFactoryInterface() = default;
  virtual std::shared_ptr<Session> createSessionInstance(const std::string& url) const = 0;
};

/// Makes the real sessions. Each has its own connections and cookies, stores nothing, and serves any host.
class SessionFactory final : public SessionFactoryInterface {
 public:
  std::shared_ptr<Session> createSessionInstance(const std::string& url) const override;
};

/// A PEM file with the authorities that new sessions trust instead of the system's.
struct CertificateAuthoritiesKey {
  using Value = std::optional<std::filesystem::path>;
  static Value liveValue() { return std::nullopt; }
};

}  // namespace tavoro::transport
