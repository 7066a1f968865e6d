#include "platform/graphics/appearance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/notifications/notification_center.h"

namespace tavoro::platform {
namespace {

std::atomic<Appearance> applicationAppearance = Appearance::aqua;
std::atomic<double> applicationTextScale = 1;
thread_local const Appearance* drawingAppearance = nullptr;

template <class T>
void change(std::atomic<T>& setting, T value) {
  if (setting.exchange(value) != value)
    NotificationCenter::default_().post({.name = std::string(displaySettingsDidChange)});
}

}  // namespace

Appearance effectiveAppearance() {
  return applicationAppearance;
}

void setEffectiveAppearance(Appearance appearance) {
  change(applicationAppearance, appearance);
}

double textScale() {
  return applicationTextScale;
}

void setTextScale(double scale) {
  if (!std::isnan(scale)) change(applicationTextScale, std::clamp(scale, 0.5, 4.0));
}

Appearance currentDrawingAppearance() {
  return drawingAppearance != nullptr ? *drawingAppearance : effectiveAppearance();
}

DrawingAppearanceScope::DrawingAppearanceScope(Appearance appearance)
    : appearance_(appearance), outer_(std::exchange(drawingAppearance, &appearance_)) {}

DrawingAppearanceScope::~DrawingAppearanceScope() {
  drawingAppearance = outer_;
}

}  // namespace tavoro::platform
