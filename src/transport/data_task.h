#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "transport/http.h"

namespace tavoro::transport {

/// One call of a session, its retries included. Safe from any thread.
class DataTask {
 public:
  virtual ~DataTask() = default;

  virtual const URLRequest& originalRequest() const = 0;

  /// Null until the call has ended, and when it ended without a whole answer. Lasts as long as the task.
  virtual const HTTPURLResponse* response() const = 0;

  /// Ends the call with `URLError::cancelled`, unless it has ended already.
  virtual void cancel() = 0;
};

using DataTaskPtr = std::shared_ptr<DataTask>;
using DataTaskCallback = std::function<void(DataTaskPtr task)>;

/// The task's response; null without a task.
inline const HTTPURLResponse* responseOf(const DataTaskPtr& task) {
  return task ? task->response() : nullptr;
}

inline std::optional<int> statusCodeOf(const HTTPURLResponse* response) {
  return response != nullptr ? std::optional(response->statusCode) : std::nullopt;
}

inline std::optional<int> statusCodeOf(const DataTaskPtr& task) {
  return statusCodeOf(responseOf(task));
}

}  // namespace tavoro::transport
