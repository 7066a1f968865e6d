#pragma once

#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "platform/error/error.h"
#include "transport/data_task.h"

namespace tavoro::transport {

struct Request;

/// Gets the answer's dictionary. The task is null when the call failed before it was sent.
using JSONCompletion = std::function<void(DataTaskPtr task, Result<nlohmann::json> result)>;

/// Something that sends API calls.
class RequestPerforming {
 public:
  virtual ~RequestPerforming() = default;

  /// Sends `request` with these parameters and headers (null for none) instead of its own. Either callback
  /// may be empty.
  virtual void performRequest(const Request& request, const nlohmann::json& parameters,
                              const nlohmann::json& headers, DataTaskCallback onDataTaskCreated,
                              JSONCompletion jsonCompletion) = 0;
};

}  // namespace tavoro::transport
