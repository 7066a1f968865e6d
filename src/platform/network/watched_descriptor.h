#pragma once

#include <memory>

#include "platform/runtime/task.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// A non-blocking descriptor that tasks wait on. Used from one queue, and outlives its waits.
class WatchedDescriptor {
 public:
  WatchedDescriptor();
  /// Throws.
  explicit WatchedDescriptor(FileDescriptor descriptor);
  WatchedDescriptor(WatchedDescriptor&&) noexcept;
  WatchedDescriptor& operator=(WatchedDescriptor&&) noexcept;
  ~WatchedDescriptor();

  /// -1 once it is closed.
  int get() const;
  bool isOpen() const { return get() >= 0; }

  /// These always let other work run first. They are false once the descriptor is closed, and when the task
  /// is cancelled meanwhile.
  Task<bool> readable();
  Task<bool> writable();

  void close();

 private:
  struct Watcher;

  Task<bool> ready(bool forWriting);

  std::unique_ptr<Watcher> watcher_;
};

}  // namespace tavoro::platform
