#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glib-object.h>

#include "platform/error/error.h"

// Ownership of what GLib hands out. Only for the sources of the facilities built on it.
namespace tavoro::platform::glib {

template <auto release>
struct Releaser {
  template <class T>
  void operator()(T* pointer) const {
    release(pointer);
  }
};

template <class T, auto release>
using Handle = std::unique_ptr<T, Releaser<release>>;

template <class T>
using Object = Handle<T, g_object_unref>;

/// Takes over a text; null gives the empty one.
inline std::string takeString(char* text) {
  const Handle<char, g_free> owned(text);
  return owned ? owned.get() : "";
}

/// The place for one call's `GError`.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() { g_clear_error(&error_); }

  GError** out() { return &error_; }

  /// Throws what the call left here, if anything, described as "<context>: <its message>".
  void check(std::string_view context) const {
    if (error_ == nullptr) return;
    throw Error(g_quark_to_string(error_->domain), error_->code,
                std::string(context) + ": " + error_->message);
  }

 private:
  GError* error_ = nullptr;
};

}  // namespace tavoro::platform::glib
