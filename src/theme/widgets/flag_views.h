#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/image.h"
#include "theme/flag_layout.h"

namespace tavoro::theme {

/// Draws a `FlagLayout` at the user's text size. A flag fills its frame and loses what reaches past it
/// evenly, never stretched; a code without an image leaves its place empty.
class FlagView : public QWidget {
 public:
  const std::string& regionCode() const { return regionCode_; }
  const FlagLayout& flagLayout() const { return layout_; }

  /// From the top: where the baseline of the text beside the view belongs.
  double firstTextBaseline() const;

  QSize sizeHint() const override;

 protected:
  FlagView(std::string_view regionCode, FlagLayout layout);

  void paintEvent(QPaintEvent* event) override;

 private:
  std::string regionCode_;
  FlagLayout layout_;
  platform::Image entryImage_;
  platform::Image image_;
};

class SimpleFlagView : public FlagView {
 public:
  explicit SimpleFlagView(std::string_view regionCode, const FlagSizes& flagSize = FlagSizes::defaultSize)
      : FlagView(regionCode, FlagLayout::simple(regionCode, flagSize)) {}
  explicit SimpleFlagView(const Flag& flag, const FlagSizes& flagSize = FlagSizes::defaultSize)
      : SimpleFlagView(flag.imageName(), flagSize) {}
};

/// The flag of a multi-hop connection that leaves at `regionCode`, having entered at `viaRegionCode`.
class BastionFlagView : public FlagView {
 public:
  BastionFlagView(std::string_view regionCode, std::optional<std::string_view> viaRegionCode,
                  const FlagSizes& flagSize = FlagSizes::defaultSize)
      : FlagView(regionCode, FlagLayout::bastion(regionCode, viaRegionCode, flagSize)),
        viaRegionCode_(viaRegionCode) {}

  const std::optional<std::string>& viaRegionCode() const { return viaRegionCode_; }

  static constexpr platform::Color flagShadowColor{0, 0, 0, 0.4};
  static platform::DynamicColor flagCurveColor();

 private:
  std::optional<std::string> viaRegionCode_;
};

}  // namespace tavoro::theme
