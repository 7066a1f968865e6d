#pragma once

#include <string_view>

// How the user wants things shown. The application sets these on its main thread; any thread may read them.
namespace tavoro::platform {

enum class Appearance {
  aqua,
  darkAqua,
  vibrantLight,
  vibrantDark,
  accessibilityHighContrastAqua,
  accessibilityHighContrastDarkAqua,
  accessibilityHighContrastVibrantLight,
  accessibilityHighContrastVibrantDark,
};

constexpr bool isDark(Appearance appearance) {
  using enum Appearance;
  return appearance == darkAqua || appearance == vibrantDark ||
         appearance == accessibilityHighContrastDarkAqua ||
         appearance == accessibilityHighContrastVibrantDark;
}

/// Posted on the default center when the effective appearance or the text scale has changed.
inline constexpr std::string_view displaySettingsDidChange = "tavorovpn.display.settingsdidchange";

/// The application's appearance: `aqua` until it is set.
Appearance effectiveAppearance();
void setEffectiveAppearance(Appearance appearance);

/// The user's text size as a multiple of the standard one. It stays between 0.5 and 4; NaN is ignored.
double textScale();
void setTextScale(double scale);

/// What this thread draws in: that of the innermost `DrawingAppearanceScope`, or else the effective
/// appearance.
Appearance currentDrawingAppearance();

class [[nodiscard]] DrawingAppearanceScope {
 public:
  explicit DrawingAppearanceScope(Appearance appearance);
  DrawingAppearanceScope(const DrawingAppearanceScope&) = delete;
  DrawingAppearanceScope& operator=(const DrawingAppearanceScope&) = delete;
  ~DrawingAppearanceScope();

 private:
  const Appearance appearance_;
  const Appearance* const outer_;
};

}  // namespace tavoro::platform
