/*
 * Runs widget tests against an offscreen Qt application that lives as long as the fixture, and
 * turns certain Qt warnings into test failures. Tests show a window first, because the pointer
 * helpers send events through its native handle, which exists only once the window has been
 * created. Snapshots are rendered straight from a view.
 */
#include "views/view_test.h"

#include <QTest>

#include "platform/ui/drawing.h"

namespace tavoro::test {
namespace {

QPoint middleInWindow(QWidget& view) {
  return view.mapTo(view.window(), view.rect().center());
}

}  // namespace

ViewTest::ViewTest() {
  // QApplication keeps references to these, so they must outlive the constructor.
  static int argc = 1;
  static char name[] = "views_test";
  static char* argv[] = {name, nullptr};
  // Qt reads the environment while the application is constructed, so these changes must come
  // before emplace.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_RUNTIME_DIR", qgetenv("HOME"));
  for (const char* variable : {"QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_STYLE_OVERRIDE"})
    qunsetenv(variable);
  application_.emplace(argc, argv);
  // Qt only warns of a painter's or a layout's misuse.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("QPainter") || message.startsWith("QLayout") || message.startsWith("QWidget"))
      ADD_FAILURE() << message.toStdString();
  });
}

ViewTest::~ViewTest() {
  // The body runs before application_ is destroyed, so the resets still have a live application.
  platform::setEffectiveAppearance(platform::Appearance::aqua);
  platform::setTextScale(1);
}

void show(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30'000));
  movePointerAway(window);
}

QImage snapshot(QWidget& view, int scale) {
  QCoreApplication::processEvents();
  // A 100 by 40 view at scale 2 gets 200 by 80 pixels, while painting stays in points.
  QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  // Leaving out DrawWindowBackground keeps uncovered pixels transparent.
  view.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

void movePointerTo(QWidget& view) {
  QTest::mouseMove(view.window()->windowHandle(), middleInWindow(view));
}

void movePointerAway(QWidget& window) {
  QTest::mouseMove(window.windowHandle(), {window.width() - 1, window.height() - 1});
}

void click(QWidget& view) {
  QTest::mouseClick(view.window()->windowHandle(), Qt::LeftButton, {}, middleInWindow(view));
}

testing::Matcher<QColor> isColor(const platform::DynamicColor& color) {
  const QColor expected = platform::toQColor(color);
  const auto distance = [expected](const QColor& actual) {
    return std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                     std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
  };
  // The largest channel difference counts: an expected red of 128 accepts 127 to 129.
  return testing::ResultOf("distance from " + expected.name(QColor::HexArgb).toStdString(), distance,
                           testing::Le(1));
}

}  // namespace tavoro::test

// Argument-dependent lookup finds these printers because Qt's types are in the global namespace.
void PrintTo(const QString& text, std::ostream* stream) {
  *stream << '"' << text.toStdString() << '"';
}

void PrintTo(const QColor& color, std::ostream* stream) {
  *stream << color.name(QColor::HexArgb).toStdString();
}

void PrintTo(const QSize& size, std::ostream* stream) {
  *stream << size.width() << 'x' << size.height();
}
