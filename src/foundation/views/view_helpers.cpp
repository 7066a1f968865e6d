/*
 * Wraps a view in a background that stops mouse events, and reports a view's size when it is first
 * shown.
 */
#include "foundation/views/view_helpers.h"

#include <QEvent>

namespace tavoro::foundation {
namespace {

class SizeCalculator final : public QObject {
 public:
  explicit SizeCalculator(std::function<void(platform::Size)> save) : save_(std::move(save)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    // Removed before the callback runs, so the size is reported once, even if the callback hides
    // and shows the view again.
    watched->removeEventFilter(this);
    const QSizeF size = static_cast<QWidget*>(watched)->size();
    save_({size.width(), size.height()});
    // False lets the view handle the event as usual.
    return false;
  }

 private:
  std::function<void(platform::Size)> save_;
};

}  // namespace

std::unique_ptr<QWidget> keyboardDismissible(std::unique_ptr<QWidget> view) {
  auto background = std::make_unique<QWidget>();
  // Mouse events that the background leaves unhandled stop here and don't go on to its parent.
  background->setAttribute(Qt::WA_NoMousePropagation);
  background->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  platform::append(platform::makeStack(*background, Qt::Vertical, 0), std::move(view), Qt::AlignCenter);
  return background;
}

// Call this before the view is shown: the filter waits for the next show event, and later resizes
// aren't reported.
void saveSize(QWidget& view, std::function<void(platform::Size)> in) {
  view.installEventFilter(&platform::makeChild<SizeCalculator>(view, std::move(in)));
}

}  // namespace tavoro::foundation
