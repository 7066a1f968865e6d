#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "transport/request.h"
#include "transport/response_error.h"
#include "transport/session.h"

// What the service's entry points take. `parameters` and `headers` are objects, or null for none; the
// parameters go on the wire in their own order.
namespace tavoro::api {

using transport::AuthCredential;
using transport::Credential;
using transport::DataTaskCallback;
using transport::DataTaskPtr;
using transport::HTTPMethod;
using transport::ResponseError;
using transport::RetryMode;
using transport::SuccessStatusCode;

struct Call {
  HTTPMethod method = HTTPMethod::get;
  /// Goes behind the current host as it is.
  std::string path;
  nlohmann::ordered_json parameters;
  nlohmann::json headers;
  /// Whether the route needs a user's session. The stored credential is sent either way.
  bool authenticated = true;
  /// Whether a 401 may lead to a token refresh and a second attempt.
  bool authRetry = true;
  /// Used instead of the stored credential.
  std::optional<AuthCredential> customAuthCredential;
  std::optional<platform::Duration> nonDefaultTimeout;
  RetryMode retryPolicy = RetryMode::userInitiated;
  /// For an answer as a dictionary. One that is decoded may have any 2xx status.
  std::set<SuccessStatusCode> successStatusCodes{SuccessStatusCode::ok};
  /// Gets the task of each attempt.
  DataTaskCallback onDataTaskCreated;
};

/// A multipart POST of packets or of files.
struct Upload {
  std::string path;
  nlohmann::ordered_json parameters;
  transport::UploadPayload payload;
  nlohmann::json headers;
  std::optional<AuthCredential> customAuthCredential;
  std::optional<platform::Duration> nonDefaultTimeout;
  RetryMode retryPolicy = RetryMode::userInitiated;
  std::set<SuccessStatusCode> successStatusCodes{SuccessStatusCode::ok};
  transport::Session::ProgressCallback uploadProgress;
};

struct Download {
  /// Only the deployment's own hosts and its current proxy are sent the credential and the proxy token.
  std::string url;
  std::filesystem::path destinationDirectoryURL;
  nlohmann::json headers;
  std::optional<AuthCredential> customAuthCredential;
  std::optional<platform::Duration> nonDefaultTimeout;
  RetryMode retryPolicy = RetryMode::userInitiated;
};

/// A call that is under way, with all that it takes to send it again. Once it has been sent, its
/// `customAuthCredential` is the credential that it was sent with, stored or not.
struct QXResponseHandlerData : Call {
  /// A 401 leads to a refresh only while this is above 0.
  std::int64_t authRetryRemains = 0;
  /// The task of the latest attempt.
  DataTaskPtr task;
};

}  // namespace tavoro::api
