#pragma once

#include <utility>

namespace tavoro::platform {

/// A static that is never destroyed, for what the runtime's threads may still use while the process exits.
template <class T>
class Immortal {
 public:
  template <class... Args>
  explicit Immortal(Args&&... args) : value_(std::forward<Args>(args)...) {}
  ~Immortal() {}

  T& operator*() { return value_; }
  T* operator->() { return &value_; }

 private:
  union {
    T value_;
  };
};

}  // namespace tavoro::platform
