#include "platform/ui/decoration.h"

#include <QGraphicsEffect>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/drawing.h"
#include "platform/ui/view.h"

namespace tavoro::platform {
namespace {

class Decoration final : public QGraphicsEffect {
 public:
  explicit Decoration(QWidget& view) : view_(view) {}

  static Decoration& of(QWidget& view) {
    if (auto* existing = dynamic_cast<Decoration*>(view.graphicsEffect())) return *existing;
    auto& decoration = makeChild<Decoration>(view, view);
    view.setGraphicsEffect(&decoration);
    followDisplaySettings(view, "decoration");
    return decoration;
  }

  void add(QPainter::CompositionMode mode, Paint paint, double overhang) {
    layers_.push_back({mode, std::move(paint)});
    overhang_ = std::max(overhang_, overhang);
    updateBoundingRect();
    update();
  }

  QRectF boundingRectFor(const QRectF& bounds) const override {
    const double margin = wholePoints(std::ceil(overhang_ * std::max(textScale(), 1.0)));
    return bounds.adjusted(-margin, -margin, margin, margin);
  }

 protected:
  void draw(QPainter* painter) override {
    const QRect area = boundingRectFor(view_.rect()).toAlignedRect();
    const QPoint origin = area.topLeft();
    const double pixelRatio = painter->device()->devicePixelRatio();
    QPixmap picture(area.size() * pixelRatio);
    if (picture.isNull()) return;
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    // Not `sourcePixmap()`, which is blank while the view itself is being grabbed.
    view_.render(&picture, -origin, view_.rect(), QWidget::DrawChildren);
    for (const Layer& layer : layers_) {
      QPainter layerPainter(&picture);
      layerPainter.translate(-origin);
      layerPainter.setRenderHint(QPainter::Antialiasing);
      layerPainter.setCompositionMode(layer.mode);
      layer.paint(layerPainter, view_.rect());
    }
    painter->drawPixmap(origin, picture);
  }

 private:
  struct Layer {
    QPainter::CompositionMode mode;
    Paint paint;
  };

  QWidget& view_;
  std::vector<Layer> layers_;
  double overhang_ = 0;
};

}  // namespace

void addBackground(QWidget& view, Paint paint, double overhang) {
  Decoration::of(view).add(QPainter::CompositionMode_DestinationOver, std::move(paint), overhang);
}

void addOverlay(QWidget& view, Paint paint, double overhang) {
  Decoration::of(view).add(QPainter::CompositionMode_SourceOver, std::move(paint), overhang);
}

void clipToShape(QWidget& view, Shape shape) {
  Decoration& decoration = Decoration::of(view);
  const auto eraseOutside = [&decoration, shape = std::move(shape)](QPainter& painter, const QRectF& bounds) {
    QPainterPath outside;
    outside.addRect(decoration.boundingRectFor(bounds));
    outside.addPath(shape(bounds));
    painter.fillPath(outside, Qt::black);
  };
  decoration.add(QPainter::CompositionMode_DestinationOut, eraseOutside, 0);
}

}  // namespace tavoro::platform
