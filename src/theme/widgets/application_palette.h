#pragma once

#include <QPalette>

// The colours that Qt's own widgets take when no style of the theme touched them.
namespace tavoro::theme {

/// Qt's roles in the theme's colours, for the application's appearance at this moment.
QPalette themePalette();

/// Gives the application `themePalette()`, now and whenever the appearance changes, until the application
/// ends. For the main thread, once a `QApplication` exists; calling it again changes nothing.
void useThemePalette();

}  // namespace tavoro::theme
