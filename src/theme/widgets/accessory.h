/*
 * Declares an image view that is set up by a style, which can change later, and a size, which is
 * fixed at construction. The factories return owned widgets ready to be placed in a row.
 */
#pragma once

#include <memory>

#include "platform/ui/image_view.h"

namespace tavoro::theme {

/// The small trailing icon of a row. It grows with the user's text size.
class Accessory : public platform::ImageView {
 public:
  // The order matters: the number of a case is its row in the table of looks.
  enum class Style { activeCheckmark, inactiveCheckmark, disclosure, externalLink, none };
  enum class Size { regular, large };

  static Style checkmarkStyle(bool isActive) {
    return isActive ? Style::activeCheckmark : Style::inactiveCheckmark;
  }

  explicit Accessory(Style style, Size size = Size::regular);

  static std::unique_ptr<Accessory> none() { return std::make_unique<Accessory>(Style::none); }
  static std::unique_ptr<Accessory> disclosure() { return std::make_unique<Accessory>(Style::disclosure); }
  static std::unique_ptr<Accessory> externalLink() {
    return std::make_unique<Accessory>(Style::externalLink);
  }
  // Large, unlike the other factories' icons; a regular checkmark has to be built through the
  // constructor.
  static std::unique_ptr<Accessory> checkmark(bool isActive) {
    return std::make_unique<Accessory>(checkmarkStyle(isActive), Size::large);
  }

  Style accessoryStyle() const { return style_; }
  void setAccessoryStyle(Style style);

  QSize sizeHint() const override;

 private:
  Style style_;
  Size size_;
};

}  // namespace tavoro::theme
