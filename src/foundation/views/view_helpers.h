#pragma once

#include <QProperty>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/graphics/geometry.h"
#include "platform/ui/view.h"

namespace tavoro::foundation {

/// What `transform` makes of `view` when `condition` holds, and otherwise `view` itself.
template <class View, class Transform>
std::unique_ptr<QWidget> if_(std::unique_ptr<View> view, bool condition, Transform transform) {
  if (condition) return transform(std::move(view));
  return view;
}

template <class View, class Transform>
auto apply(std::unique_ptr<View> view, Transform transform) {
  return transform(std::move(view));
}

/// `view` centred on a clear background, which swallows the clicks that `view` does not take.
std::unique_ptr<QWidget> keyboardDismissible(std::unique_ptr<QWidget> view);

/// While `view` lives, runs `action` after each change of the value `of` that makes it equal `to`. The action
/// takes the old and the new value, or only the new one.
template <std::equality_comparable T, class Action>
void onChange(QWidget& view, QProperty<T>& of, std::type_identity_t<T> to, Action action) {
  const auto last = std::make_shared<T>(of.value());
  platform::keepWith(view, of.addNotifier([&of, last, to, action]() mutable {
    const T value = of.value();
    const T old = std::exchange(*last, value);
    if (value != to || value == old) return;
    if constexpr (std::invocable<Action&, const T&, const T&>) {
      action(old, value);
    } else {
      action(value);
    }
  }));
}

/// Hands over the size that `view` has when it is first shown.
void saveSize(QWidget& view, std::function<void(platform::Size)> in);

}  // namespace tavoro::foundation
