#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <optional>

#include <gmock/gmock.h>

#include "platform/graphics/color.h"

namespace tavoro::test {

/// Gives a test an application without a screen, and the standard appearance and text size.
class ViewTest : public testing::Test {
 protected:
  ViewTest();
  ~ViewTest() override;

 private:
  std::optional<QApplication> application_;
};

/// Shows `window` and waits until it has been laid out and can take input.
void show(QWidget& window);

/// What `view` draws on a clear background, at `scale` pixels to the point.
QImage snapshot(QWidget& view, int scale = 1);

/// Moves the real pointer, so that the widgets on its way are entered and left.
void movePointerTo(QWidget& view);
void movePointerAway(QWidget& window);

/// Clicks the middle of `view` through its window, which hands the click to whatever lies there.
void click(QWidget& view);

/// Matches a `QColor` that is `color` as nearly as eight bits allow.
testing::Matcher<QColor> isColor(const platform::DynamicColor& color);

}  // namespace tavoro::test

void PrintTo(const QString& text, std::ostream* stream);
void PrintTo(const QColor& color, std::ostream* stream);
void PrintTo(const QSize& size, std::ostream* stream);
