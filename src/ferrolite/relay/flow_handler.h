#pragma once

#include <functional>

#include "platform/runtime/task.h"
#include "platform/system/uuid.h"

namespace tavoro::ferrolite {

/// The relay of one claimed flow: an actor, owned through a `shared_ptr`, that keeps itself alive while it
/// runs.
class FlowHandler {
 public:
  FlowHandler() = default;
  FlowHandler(const FlowHandler&) = delete;
  FlowHandler& operator=(const FlowHandler&) = delete;
  virtual ~FlowHandler() = default;

  const platform::UUID& id() const { return id_; }
  bool operator==(const FlowHandler& other) const { return id_ == other.id_; }

  /// Returns at once, on any thread. `onClose` is called once, on the relay's queue, when it has ended.
  virtual void start(std::function<void()> onClose) = 0;

  /// Ends both directions and calls the close callback once. Safe to call again, from any task.
  virtual Task<void> stop() = 0;

 private:
  const platform::UUID id_ = platform::UUID::random();
};

}  // namespace tavoro::ferrolite
