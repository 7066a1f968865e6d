#pragma once

#include <filesystem>
#include <optional>

#include "api/pipeline/service_state.h"

namespace tavoro::api {

/// Starts again, up to ten times, after a lost connection while the service delegate finds the network
/// reachable. Throws when the request can't be made.
Task<Answer> sendUpload(CallChain& chain, Upload upload, BodyDecoder decoder);

struct Downloaded {
  std::optional<transport::HTTPURLResponse> response;
  Result<std::filesystem::path> file;
};

/// Throws when the request can't be made.
Task<Downloaded> sendDownload(CallChain& chain, Download download);

}  // namespace tavoro::api
