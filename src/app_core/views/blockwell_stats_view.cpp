/*
 * Paints three fixed-size tiles in a row on a rounded background. A new model passes from the row
 * to the tiles as three statistics, and each tile stores its own and asks for a repaint. Texts are
 * fitted to the tile at each paint, so nothing measured has to be kept in step with the model.
 */
#include "app_core/views/blockwell_stats_view.h"

#include "app_core/views/fitted_text.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/context_color.h"
#include "theme/widgets/modifiers.h"

namespace tavoro::app_core {
namespace {

using namespace theme::AppTheme;
using platform::toQColor;

constexpr platform::Size tileSize{80, 56};
constexpr double textSpacing = theme::themeSpacing2;
constexpr double minimumScaleFactor = 0.6;

void fillBackground(QPainter& painter, const QRectF& bounds, double cornerRadius, Style style) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(platform::roundedRectangle(bounds, cornerRadius),
                   toQColor(theme::color(Context::background, style)));
}

FittedText fit(const std::string& text, Typography typography, double height, int lineLimit) {
  return FittedText::fit(QString::fromStdString(text), platform::toQFont(theme::themeFont(typography)),
                         {{tileSize.width, height}, lineLimit, minimumScaleFactor});
}

}  // namespace

StatsView::StatsView() {
  theme::frame(*this, tileSize);
  // Makes Qt repaint when the pointer enters or leaves, which the hover background in `paintEvent`
  // depends on.
  setAttribute(Qt::WA_Hover);
}

void StatsView::setModel(StatModel model) {
  model_ = std::move(model);
  // The texts are painted and not held by child widgets, so assistive technology needs this name.
  setAccessibleName(QString::fromStdString(model_.value + " " + model_.title));
  platform::setHelp(*this, QString::fromStdString(model_.help));
  update();
}

void StatsView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (underMouse()) fillBackground(painter, rect(), theme::themeRadius4, Style::transparent + Style::hovered);

  // A disabled statistic shows both texts in the hint color, whatever style is asked for.
  const auto textColor = [this](Style whenEnabled) {
    return toQColor(theme::color(Context::text, model_.isEnabled ? whenEnabled : Style::hint));
  };
  // The value may take half the tile, and the title gets what the fitted value leaves. The order
  // matters, since `titleOffset` depends on the value's final height.
  const FittedText value = fit(model_.value, {Typography::title3, true}, tileSize.height / 2, 1);
  const double titleOffset = value.height() + textSpacing;
  const FittedText title = fit(model_.title, {Typography::footnote}, tileSize.height - titleOffset, 3);
  // Centers the two texts as one block: with a `titleOffset` of 22 and a title 14 high, it moves
  // down by (56 - 22 - 14) / 2 = 10. The box keeps the tile's full height, but drawing uses only
  // its top and width.
  const QRectF box = QRectF(rect()).translated(0, (tileSize.height - titleOffset - title.height()) / 2);
  value.draw(painter, box, textColor(Style::normal));
  title.draw(painter, box.translated(0, titleOffset), textColor(Style::weak));
}

BlockwellStatsView::BlockwellStatsView(const BlockwellModel& viewModel) {
  QBoxLayout& row = platform::makeStack(*this, Qt::Horizontal, 0);
  platform::setPadding(row, theme::themeSpacing8);
  // Holds the widget at the size its layout asks for, so it cannot be stretched.
  row.setSizeConstraint(QLayout::SetFixedSize);
  // The row takes over the tiles and the array keeps plain pointers to them. They must exist
  // before `setViewModel` below, which uses all three.
  for (StatsView*& tile : tiles_) tile = &platform::append(row, std::make_unique<StatsView>());
  platform::followDisplaySettings(*this, "statistics");
  setViewModel(viewModel);
}

void BlockwellStatsView::setViewModel(const BlockwellModel& viewModel) {
  viewModel_ = viewModel;
  tiles_[0]->setModel(viewModel_.ads());
  tiles_[1]->setModel(viewModel_.trackers());
  tiles_[2]->setModel(viewModel_.data());
}

// Qt paints a parent before its children, so this background lies behind the tiles.
void BlockwellStatsView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  fillBackground(painter, rect(), theme::themeRadius8, Style::weak);
}

}  // namespace tavoro::app_core
