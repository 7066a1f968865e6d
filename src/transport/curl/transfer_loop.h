#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/dispatch_queue.h"
#include "transport/curl/handles.h"

namespace tavoro::transport::curl {

/// Runs any number of transfers over one pool of connections, driven by the event loop. Use it on its queue.
class TransferLoop {
 public:
  using Done = std::move_only_function<void(CURLcode result)>;

  static std::shared_ptr<TransferLoop> make(platform::DispatchQueue queue);
  virtual ~TransferLoop() = default;

  virtual const platform::DispatchQueue& queue() const = 0;

  /// Calls `done` once, perhaps inside this call. The transfer and the loop must be kept until then.
  virtual void run(CURL* transfer, Done done) = 0;

  /// Ends a running transfer with `CURLE_ABORTED_BY_CALLBACK`.
  virtual void abort(CURL* transfer) = 0;
};

}  // namespace tavoro::transport::curl
