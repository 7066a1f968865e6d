#pragma once

#include <QPushButton>
#include <functional>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"

namespace tavoro::theme {

struct ButtonConfiguration {
  bool isPressed = false;
  bool isHovered = false;
  bool isEnabled = true;
};

/// How a button looks in one configuration.
struct ButtonBody {
  platform::DynamicColor foreground;
  platform::Font font;
  double verticalPadding = 0;
  double horizontalPadding = 0;
  platform::DynamicColor background;
  double cornerRadius = 0;
};

/// A push button that a style draws: any value with `ButtonBody makeBody(ButtonConfiguration) const`. Its
/// label is shown verbatim, and it has the link pointer.
class StyledButton : public QPushButton {
 public:
  template <class Style>
  StyledButton(const QString& label, Style style)
      : makeBody_([style](ButtonConfiguration configuration) { return style.makeBody(configuration); }) {
    setUp(label);
  }

  /// How the button looks now.
  ButtonBody body() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
  void paintEvent(QPaintEvent* event) override;

 private:
  void setUp(const QString& label);

  std::function<ButtonBody(ButtonConfiguration)> makeBody_;
};

/// Outlines `view` when the keyboard has brought the focus to it.
void paintFocusRing(QPainter& painter, const QWidget& view, double cornerRadius);

}  // namespace tavoro::theme
