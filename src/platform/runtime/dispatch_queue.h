#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/time.h"

namespace tavoro::platform {

/// Where work runs: a strand of the event loop, with a label. Copies name the same queue, and queued work
/// outlives them. An actor is an object that touches its state only on its own queue.
class DispatchQueue {
 public:
  using Work = std::move_only_function<void()>;
  struct Implementation;

  /// A new serial queue. Its work must not block.
  explicit DispatchQueue(std::string label = {});

  /// A new serial queue for work that blocks: files, other processes, synchronous libraries.
  static DispatchQueue background(std::string label);

  /// A new serial queue on the thread of worker `index`; see event_loop.h. Its work must not block.
  static DispatchQueue worker(unsigned index, std::string label);

  /// The serial queue of the main thread; see main_queue.h.
  static DispatchQueue main();

  /// Runs `work` later, never inside this call, with the caller's dependencies. Safe from any thread.
  void async(Work work) const;

  /// As `async`, once `delay` has passed on the continuous clock.
  void asyncAfter(Duration delay, Work work) const;

  /// Whether the caller is running on this queue.
  bool isCurrent() const;

  const std::string& label() const;
  const Implementation& implementation() const { return *implementation_; }
  bool operator==(const DispatchQueue&) const = default;

 private:
  explicit DispatchQueue(std::shared_ptr<const Implementation> implementation);

  std::shared_ptr<const Implementation> implementation_;
};

}  // namespace tavoro::platform
