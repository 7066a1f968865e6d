#pragma once

#include <string>
#include <typeinfo>

#include "foundation/type_name.h"
#include "platform/graphics/appearance.h"

namespace tavoro::theme {

/// The application's switches for dynamic font sizes. No lock guards them, and the libraries never read them.
struct DFSSetting {
  static inline bool enableDFS = false;
  static inline bool limitToXXXLarge = false;
};

enum class InAppTheme { light, dark, matchSystem, default_ = matchSystem };

inline platform::Appearance appearance(InAppTheme theme) {
  if (theme == InAppTheme::matchSystem) return platform::currentDrawingAppearance();
  return theme == InAppTheme::dark ? platform::Appearance::darkAqua : platform::Appearance::aqua;
}

/// A base for the view class `Self`, whose instances are recycled.
template <class Self>
struct Reusable {
  static std::string reuseIdentifier() { return foundation::unqualifiedName(typeid(Self)); }
};

}  // namespace tavoro::theme
