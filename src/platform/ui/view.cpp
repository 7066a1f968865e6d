/*
 * Helpers that build and configure widgets, turning distances into the whole numbers that Qt's
 * layouts take. An observation of the display settings is kept as a named child of its view, so it
 * ends with the view and can be found again by its purpose.
 */
#include "platform/ui/view.h"

#include <QTextDocument>

#include "platform/notifications/notification_center.h"
#include "platform/ui/drawing.h"

namespace tavoro::platform {

QBoxLayout& makeStack(QWidget& view, Qt::Orientation orientation, double spacing) {
  auto stack = std::make_unique<QBoxLayout>(orientation == Qt::Vertical ? QBoxLayout::TopToBottom
                                                                        : QBoxLayout::LeftToRight);
  stack->setContentsMargins({});
  stack->setSpacing(wholePoints(spacing));
  view.setLayout(stack.get());
  // The view has owned the layout since `setLayout`, so the pointer lets go without deleting it.
  // The view must not have a layout yet, as Qt would refuse a second one.
  return *stack.release();
}

void setPadding(QLayout& layout, const QMarginsF& padding) {
  layout.setContentsMargins(wholePoints(padding.left()), wholePoints(padding.top()),
                            wholePoints(padding.right()), wholePoints(padding.bottom()));
}

void followDisplaySettings(QWidget& view, const QString& purpose, std::function<void()> apply) {
  const QString name = "displaySettings." + purpose;
  // Deleted when this function returns, so that a second call for the same purpose leaves one
  // observer and not two.
  const std::unique_ptr<QObject> replaced(view.findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
  // Has to come before the lambda below, which moves `apply` away.
  if (apply) apply();
  auto observation = NotificationCenter::default_().addObserver(
      displaySettingsDidChange, [&view, apply = std::move(apply)](const Notification&) {
        if (apply) apply();
        view.updateGeometry();
        view.update();
      });
  keepWith(view, std::move(observation)).setObjectName(name);
}

std::unique_ptr<QLabel> verbatimLabel(const QString& text) {
  auto label = std::make_unique<QLabel>();
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

void setHelp(QWidget& view, const QString& text) {
  // A tooltip has no plain format: Qt guesses, so it is always given markup.
  view.setToolTip(text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
  view.setAccessibleDescription(text);
}

}  // namespace tavoro::platform
