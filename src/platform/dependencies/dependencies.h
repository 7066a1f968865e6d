#pragma once

#include <memory>
#include <typeinfo>
#include <utility>

#include "platform/dependencies/immortal.h"

namespace tavoro::platform {

// A dependency is named by a key:
//
//     struct LinkOpenerKey {
//       using Value = LinkOpener;
//       static Value liveValue();
//       static Value testValue();     // optional: the live value otherwise
//       static Value previewValue();  // optional: the live value otherwise
//       static constexpr bool isLiveValueReadEachTime = true;  // optional: for what may change meanwhile
//     };
//
// Each of these is made once, on first use, but for a live value that is read each time.

/// Which of a key's values the process uses where nothing overrides it.
enum class DependencyContext { live, preview, test };

DependencyContext dependencyContext();
void setDependencyContext(DependencyContext context);

/// An immutable set of overridden dependencies. Cheap to copy.
class DependencyValues {
 public:
  /// The overrides in force on this thread.
  static DependencyValues current();

  template <class Key>
  DependencyValues with(typename Key::Value value) const {
    return with(typeid(Key), std::make_shared<const typename Key::Value>(std::move(value)));
  }

  template <class Key>
  const typename Key::Value* find() const {
    return static_cast<const typename Key::Value*>(find(typeid(Key)));
  }

  bool empty() const { return newest_ == nullptr; }
  bool operator==(const DependencyValues&) const = default;

 private:
  struct Override;

  DependencyValues with(const std::type_info& key, std::shared_ptr<const void> value) const;
  const void* find(const std::type_info& key) const;

  std::shared_ptr<const Override> newest_;
};

/// Puts overrides in force on this thread for its lifetime. Tasks and queued work started meanwhile keep them
/// to their end. Never hold one across a `co_await`: start a task inside it instead.
class [[nodiscard]] DependencyScope {
 public:
  explicit DependencyScope(DependencyValues values);
  DependencyScope(const DependencyScope&) = delete;
  DependencyScope& operator=(const DependencyScope&) = delete;
  ~DependencyScope();

 private:
  DependencyValues outer_;
};

/// `const auto scope = overrideDependency<LinkOpenerKey>(fake);`
template <class Key>
DependencyScope overrideDependency(typename Key::Value value) {
  return DependencyScope(DependencyValues::current().with<Key>(std::move(value)));
}

/// The value of `Key` here and now.
template <class Key>
typename Key::Value dependency() {
  using Value = typename Key::Value;
  const DependencyValues overrides = DependencyValues::current();
  if (const Value* overridden = overrides.find<Key>()) return *overridden;
  if constexpr (requires { Key::testValue(); }) {
    if (dependencyContext() == DependencyContext::test) {
      static Immortal<Value> test(Key::testValue());
      return *test;
    }
  }
  if constexpr (requires { Key::previewValue(); }) {
    if (dependencyContext() == DependencyContext::preview) {
      static Immortal<Value> preview(Key::previewValue());
      return *preview;
    }
  }
  if constexpr (requires { requires Key::isLiveValueReadEachTime; }) {
    return Key::liveValue();
  } else {
    static Immortal<Value> live(Key::liveValue());
    return *live;
  }
}

}  // namespace tavoro::platform
