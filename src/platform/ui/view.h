#pragma once

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

// Building blocks for views. Like all of Qt's widgets, they are for the main thread only.
namespace tavoro::platform {

/// A new `T` that `parent` owns.
template <class T, class Parent, class... Args>
T& makeChild(Parent& parent, Args&&... args) {
  auto child = std::make_unique<T>(std::forward<Args>(args)...);
  child->setParent(&parent);
  return *child.release();
}

/// Keeps `value` for as long as `owner` lives.
template <class T>
QObject& keepWith(QObject& owner, T value) {
  struct Holder : QObject {
    explicit Holder(T held) : held(std::move(held)) {}
    T held;
  };
  return makeChild<Holder>(owner, std::move(value));
}

/// Makes `view` lay its children out in a line, without margins.
QBoxLayout& makeStack(QWidget& view, Qt::Orientation orientation, double spacing);

/// Left, top, right and bottom.
void setPadding(QLayout& layout, const QMarginsF& padding);

inline void setPadding(QLayout& layout, double allEdges) {
  setPadding(layout, {allEdges, allEdges, allEdges, allEdges});
}

/// Hands `view` over to the end of `stack`.
template <class T>
T& append(QBoxLayout& stack, std::unique_ptr<T> view, Qt::Alignment alignment = {}) {
  T& appended = *view;
  stack.addWidget(view.release(), 0, alignment);
  return appended;
}

/// Calls `apply` now, and redraws `view` after calling it again whenever the appearance or the text scale has
/// changed. Replaces what was to be applied under the same `purpose`.
void followDisplaySettings(QWidget& view, const QString& purpose, std::function<void()> apply = {});

/// A label that shows `text` as it is, whatever markup it may seem to hold.
std::unique_ptr<QLabel> verbatimLabel(const QString& text);

/// The tooltip of `view`, verbatim.
void setHelp(QWidget& view, const QString& text);

}  // namespace tavoro::platform
