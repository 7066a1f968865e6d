#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "api/call.h"
#include "platform/coding/coding.h"
#include "transport/request_performing.h"

namespace tavoro::api {

using transport::JSONCompletion;
using DownloadCompletion = transport::Session::DownloadCompletion;

template <class T>
using DecodableCompletion = std::function<void(DataTaskPtr task, Result<T> result)>;

/// Gets exactly one of `dictionary` and `error`.
using SplitCompletion = std::function<void(DataTaskPtr task, std::optional<nlohmann::json> dictionary,
                                           std::optional<Error> error)>;

/// Reads the body of a 2xx answer into a place of its own; throws when it can't.
using BodyDecoder = std::function<void(const platform::JSONDecoder& decoder, std::string_view body)>;

/// The entry points of the HTTP JSON API. Each returns at once and calls its completion, which may be empty,
/// exactly once: a request's on the main queue, an upload's or a download's on a background queue.
class API {
 public:
  virtual ~API() = default;

  /// Succeeds by the HTTP status alone: the caller reads the dictionary's "Code".
  void request(Call call, JSONCompletion jsonCompletion);
  void request(Call call, SplitCompletion completion);

  template <class T>
  void request(Call call, DecodableCompletion<T> decodableCompletion) {
    auto [decoder, completion] = decodingInto(std::move(decodableCompletion));
    startRequest(std::move(call), std::move(decoder), std::move(completion));
  }

  /// Uploads and downloads recover from no 401, are not rerouted and start no verification.
  void upload(Upload upload, JSONCompletion jsonCompletion);
  void upload(Upload upload, SplitCompletion completion);

  template <class T>
  void upload(Upload upload, DecodableCompletion<T> decodableCompletion) {
    auto [decoder, completion] = decodingInto(std::move(decodableCompletion));
    startUpload(std::move(upload), std::move(decoder), std::move(completion));
  }

  virtual void download(Download download, DownloadCompletion downloadCompletion) = 0;

 protected:
  /// Without a `decoder` a success is the answer's dictionary; with one it only says that it has decoded.
  virtual void startRequest(Call call, BodyDecoder decoder, JSONCompletion completion) = 0;
  virtual void startUpload(Upload upload, BodyDecoder decoder, JSONCompletion completion) = 0;

 private:
  template <class T>
  static std::pair<BodyDecoder, JSONCompletion> decodingInto(DecodableCompletion<T> completion) {
    auto value = std::make_shared<std::optional<T>>();
    return {[value](const platform::JSONDecoder& decoder, std::string_view body) {
              value->emplace(decoder.decode<T>(body));
            },
            [value, completion = std::move(completion)](DataTaskPtr task, Result<nlohmann::json> result) {
              if (!completion) return;
              completion(std::move(task),
                         result ? Result<T>(std::in_place, std::move(**value)) : failure(result.error()));
            }};
  }
};

}  // namespace tavoro::api
