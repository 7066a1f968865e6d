/*
 * Checks the theme's images, fonts, text styles and widgets, largely by painting them and reading
 * single pixels. A widget test puts one view into the fixture's window with place() and then
 * samples it with pixel(), whose coordinates count from the view's corner, so negative ones look
 * at what is drawn outside it. Between samples the tests change the state, the appearance or the
 * text scale, and expect the view to follow without being built again. Expected colours are mostly
 * asked of the theme at that moment, after the change, so they follow the appearance too.
 */
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <set>

#include "platform/system/system_version.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "support/captured_log.h"
#include "support/contrast.h"
#include "theme/assets.h"
#include "theme/widgets/accessory.h"
#include "theme/widgets/application_palette.h"
#include "theme/widgets/checklist_toggle_style.h"
#include "theme/widgets/custom_style_context.h"
#include "theme/widgets/flag_views.h"
#include "theme/widgets/images.h"
#include "theme/widgets/modifiers.h"
#include "theme/widgets/theme_button_style.h"
#include "views/view_test.h"

namespace tavoro::theme {
namespace {

using namespace AppTheme;
using platform::Appearance;
using platform::Color;
using platform::Image;
using platform::Size;
using test::isColor;
using test::snapshot;

// Leaves a margin of 10 around the placed view, which gives borders and curves that reach beyond
// its edge room to be seen. Each test places at most one view, and gets a new window because gtest
// constructs the fixture anew.
class ThemeWidgets : public test::ViewTest {
 protected:
  /// Puts `view` at (10, 10) in the window, and shows that.
  template <class T>
  T& place(std::unique_ptr<T> view) {
    QBoxLayout& stack = platform::makeStack(window, Qt::Vertical, 0);
    platform::setPadding(stack, 10);
    window.resize(300, 200);
    T& placed = platform::append(stack, std::move(view), Qt::AlignLeft | Qt::AlignTop);
    test::show(window);
    return placed;
  }

  /// What the window shows at a point of the placed view.
  QColor pixel(int x, int y) { return snapshot(window).pixelColor(10 + x, 10 + y); }

  QWidget window;
};

// True if at least one byte of the bitmap is not zero. Opaque black counts, because its alpha is
// 255, whereas a fully clear or empty image does not.
bool showsSomething(const Image& image) {
  const QImage& bitmap = image.bitmap();
  return std::any_of(bitmap.constBits(), bitmap.constBits() + bitmap.sizeInBytes(), std::identity());
}

/// Red on its left half, and clear on its right.
Image halfRed() {
  QImage bitmap(100, 50, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::transparent);
  // The temporary painter ends with this statement, so the bitmap is no longer being painted on
  // when it is copied below.
  QPainter(&bitmap).fillRect(0, 0, 50, 50, Qt::red);
  return {bitmap, bitmap, {100, 50}};
}

TEST_F(ThemeWidgets, EveryListedImageLoadsAndShowsSomething) {
  // The counts have to be changed along with the assets; they notice a picture that was lost from
  // the list, which the loops below could not.
  EXPECT_EQ(Asset::allImages.size(), 284);
  EXPECT_EQ(Asset::Flags::allImages.size(), 244);
  // The empty icon is the one image that must show nothing, so for it the comparison expects
  // false.
  for (const ImageAsset asset : Asset::allImages)
    EXPECT_EQ(showsSomething(image(asset)), asset.name != Asset::emptyIcon.name) << asset.name;
  for (const ImageAsset asset : Asset::Flags::allImages)
    EXPECT_TRUE(showsSomething(image(asset))) << asset.name;
  EXPECT_TRUE(showsSomething(declarativeImage(Asset::icsBrandTor)->image()));

  // A set, because icons that share a name count once.
  std::set<std::string_view> names;
  int darkVariants = 0;
  for (const IconKeyPath icon : allIcons) {
    const std::string_view name = (iconSet.*icon).name;
    names.insert(name);
    const Image plain = IconProvider.image(icon);
    const Image dark = DarkModePreferingIcon{icon}.darkModePrefering();
    EXPECT_TRUE(showsSomething(plain) && showsSomething(dark)) << name;
    // The prefix of the name and the template flag must agree in both directions: each "ic-" image
    // is a template, and no other image is.
    EXPECT_EQ(plain.isTemplate, name.starts_with("ic-")) << name;
    // Adds 1 for an icon whose dark variant is a different picture. For the others, both lookups
    // give the same bitmap.
    darkVariants += plain.bitmap() != dark.bitmap();
  }
  EXPECT_EQ(names.size(), 331);
  EXPECT_EQ(darkVariants, 10);
}

TEST_F(ThemeWidgets, AnUnknownNameFindsNothingInsideOrOutsideTheBundle) {
  EXPECT_TRUE(IconProvider.flag("CH"));
  // Codes are case-sensitive, and one that contains a path must be refused even where the path
  // would lead to an existing flag.
  for (const char* code : {"ch", "", "EU", "CH/../flags-CH"}) EXPECT_FALSE(IconProvider.flag(code)) << code;
  for (const char* name : {"GB", "Flags/../CH", "../../Theme_Theme.bundle/images/CH"})
    EXPECT_FALSE(loadImage(themeResourceBundle(), name)) << name;
  EXPECT_FALSE(mainBundleImage(Asset::ch));
  // The two ways to load an image treat a missing one differently: the decorative one gives an
  // empty image, while image() ends the process with a message. That message is matched as a
  // regular expression, hence the escaped full stop.
  EXPECT_TRUE(decorativeImage(ImageAsset{"Missing"})->image().isEmpty());
  EXPECT_DEATH(image(ImageAsset{"Missing"}), "Unable to load image asset named Missing\\.");
}

TEST_F(ThemeWidgets, ResizingKeepsTheTemplateFlagAndSurvivesImpossibleSizes) {
  Image source = halfRed();
  source.isTemplate = true;
  // A fractional size is cut to whole points, from 17.9 to 17, and the square ignores the
  // proportions of the source.
  EXPECT_EQ(resize(source, IconSize::square(17.9)).size(), (Size{17, 17}));
  EXPECT_TRUE(resize(source, 8, 8).isTemplate);
  // The source is 100 by 50, so a width of 41 gives a height of 41 * 50 / 100 = 20.5, which is not
  // rounded here.
  EXPECT_EQ(resizeWhilePreservingRatio(source, 41, std::nullopt).size(), (Size{41, 20.5}));
  EXPECT_EQ(resizeWhilePreservingRatio(source, std::nullopt, 10).size(), (Size{20, 10}));
  // Equal cache keys mean that the default size returns the very same bitmap, not a redrawn copy.
  EXPECT_EQ(resize(source, IconSize::default_).bitmap().cacheKey(), source.bitmap().cacheKey());
  // Zero, negative, huge, infinite and undefined sides leave an image at its own size. An empty
  // image is tried too, as it has no proportions to preserve.
  for (const double side : {0.0, -1.0, 1e12, HUGE_VAL, std::nan("")}) {
    EXPECT_EQ(resize(source, IconSize::square(side)).size(), source.size()) << side;
    EXPECT_TRUE(resizeWhilePreservingRatio(Image(), side, std::nullopt).isEmpty());
    // Nothing is compared for these two calls; they have to cope with the same sides without
    // crashing.
    frame(window, Size{side, side});
    themeBorder(window, {.dashed = true, .lineWidth = side});
  }
}

TEST_F(ThemeWidgets, TintingAndGreyingKeepTheShape) {
  const QImage tinted = colored(halfRed(), Context::icon, Style::weak).bitmap();
  // x = 10 lies in the red half, which takes the colour, and x = 90 in the clear half, which must
  // stay clear.
  EXPECT_THAT(tinted.pixelColor(10, 10), isColor(Asset::vpnGraphiteTextWeak.color().dark));
  EXPECT_EQ(tinted.pixelColor(90, 10).alpha(), 0);

  const QImage gray = *cgImage(*grayOut(halfRed()));
  EXPECT_TRUE(gray.allGray());
  EXPECT_EQ(gray.pixelColor(10, 10).alpha(), 255);
  // Grey must come from the brightness of the red; turning it black would pass the check for grey
  // alone.
  EXPECT_GT(gray.pixelColor(10, 10).red(), 0);
  EXPECT_EQ(gray.pixelColor(90, 10).alpha(), 0);
  EXPECT_FALSE(grayOut(Image()));
}

TEST_F(ThemeWidgets, StyledTextTakesItsColourFromTheStyleUnlessOneIsGiven) {
  const auto colorOf = [](const platform::AttributedString& text) {
    return text.runs().at(0).attributes.foregroundColor;
  };
  EXPECT_EQ(colorOf(styled("a", Style::link, {.hover = true})),
            color(Context::text, Style::link + Style::hovered));
  // The given colour wins even over a style that is transparent and disabled.
  const Color red = Color::fromRGB(0xFF0000);
  EXPECT_EQ(colorOf(styled("a", Style::transparent + Style::disabled, {.textColor = red})), red);

  // At this size a capital is 10 points high.
  const auto icon =
      asAttachment(halfRed(), {.size = IconSize::square(16), .centeredVerticallyForFont = themeFont()});
  // Centred on the capitals, the icon of 16 starts at (10 - 16) / 2 = -3, so it reaches 3 points
  // below the baseline and 3 above the capitals.
  EXPECT_EQ(icon.runs().at(0).attachment->bounds, (platform::Rect{0, -3, 16, 16}));
  QTextDocument document;
  // The attachment appears in plain text as the object replacement character, the list is joined
  // without a separator, and a negative number of line breaks counts as none.
  joined({{icon, styled(QStringList{"a", "b"}), lineSeparator(2), lineSeparator(-1)}}).writeTo(document);
  EXPECT_EQ(document.toPlainText(), "\uFFFCab\n\n");
  QImage page(100, 100, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::transparent);
  QPainter painter(&page);
  document.drawContents(&painter);
  // The document has a margin of 4, so the red half of the icon covers x from 4 to 12.
  EXPECT_THAT(page.pixelColor(7, 12), isColor(red));
}

// The overload for a size in points must not take a text style for a number.
static_assert(std::is_same_v<decltype(themeFont({Typography::body})), platform::Font>);

TEST_F(ThemeWidgets, ATextFieldFollowsTheAppearanceAndLogsAContextThatItLacks) {
  QLineEdit field;
  style(field, "Search", themeFont(FontSize::heading1, true));
  // Styling the field again without a placeholder must keep the earlier text.
  style(field);
  // Switched after the styling, so the palette has to follow the appearance by itself.
  platform::setEffectiveAppearance(Appearance::darkAqua);
  EXPECT_EQ(field.placeholderText(), "Search");
  EXPECT_THAT(field.palette().color(QPalette::PlaceholderText), isColor(color(Context::text, Style::hint)));
  EXPECT_THAT(field.palette().color(QPalette::Base), isColor(color(field, Context::background)));

  // Has to exist before the call that logs. A context that the field does not handle falls back to
  // the normal style's colour.
  const test::CapturedLog captured;
  EXPECT_EQ(cgColor(field, Context::icon), cgColor(Context::icon, Style::normal));
  EXPECT_EQ(captured.count("Context not handled: icon"), 1);
}

TEST_F(ThemeWidgets, AButtonAnswersThePointerAndTheKeyboardAndHoverBeatsPress) {
  auto& button = place(std::make_unique<StyledButton>(
      "Save & quit", ThemeButtonStyle{ThemeButtonStyle::Padding::small, ThemeButtonStyle::Style::secondary}));
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
  const auto isFill = [](Style state) {
    return isColor(color(Context::background, Style::interactive + Style::weak + state));
  };
  // This point lies inside the button but to the left of its text, so it shows the plain fill. The
  // corner at (0, 0) is clear because the button is rounded.
  EXPECT_THAT(pixel(8, 12), isFill({}));
  EXPECT_EQ(pixel(0, 0).alpha(), 0);
  // Qt reads an ampersand in a button's text as the mark of a shortcut key, but here it has to
  // stay an ordinary character.
  EXPECT_TRUE(button.shortcut().isEmpty());

  // Keys are sent to the window, as real ones are, and reach the button through the focus.
  button.setFocus();
  QTest::keyPress(window.windowHandle(), Qt::Key_Space);
  EXPECT_THAT(pixel(8, 12), isFill(Style::active));
  // The space bar is still held, so the button is pressed and hovered at once, and the hover
  // colour must win.
  test::movePointerTo(button);
  EXPECT_TRUE(button.isDown());
  EXPECT_THAT(pixel(8, 12), isFill(Style::hovered));
  QTest::keyRelease(window.windowHandle(), Qt::Key_Space);
  QTest::keyClick(window.windowHandle(), Qt::Key_Return);
  test::click(button);
  test::movePointerAway(window);
  // One click each from releasing the space bar, from Return and from the mouse.
  EXPECT_EQ(clicks, 3);

  button.setEnabled(false);
  EXPECT_THAT(pixel(8, 12), isFill({}));
  EXPECT_EQ(button.body().foreground, color(Context::text, Style::hint));
  // The default padding makes the same title 16 points wider and 8 higher than the small one does.
  EXPECT_EQ(StyledButton("Save & quit", ThemeButtonStyle{}).sizeHint(), button.size() + QSize(16, 8));
}

TEST_F(ThemeWidgets, TheLinkPointerNeedsSystemVersion15) {
  EXPECT_EQ(StyledButton("a", ThemeButtonStyle{}).cursor().shape(), Qt::PointingHandCursor);
  // The version applies to buttons made while the override is in force, which is why a new one is
  // constructed for each check.
  const auto scope = platform::overrideDependency<platform::SystemVersionKey>({14, 7});
  EXPECT_EQ(StyledButton("a", ThemeButtonStyle{}).cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ThemeWidgets, AChecklistRowFlipsWhereverItIsClicked) {
  auto& row = place(ChecklistToggleStyle().makeBody(platform::verbatimLabel("Kill switch"), false));
  // The checkmark is the last widget in the row. The cast to a reference throws if that changes,
  // instead of letting the test go on with the wrong widget.
  auto& checkmark = dynamic_cast<Accessory&>(*row.findChildren<QWidget*>().last());
  test::click(*row.findChild<QLabel*>());
  EXPECT_TRUE(row.isChecked());
  EXPECT_THAT(snapshot(checkmark).pixelColor(8, 3),
              isColor(color(Context::icon, Style::interactive + Style::active)));
  test::click(checkmark);
  EXPECT_FALSE(row.isChecked());
  // Switched off, the checkmark is clear in the middle, so no fill remains from the earlier state.
  EXPECT_EQ(snapshot(checkmark).pixelColor(8, 8).alpha(), 0);
}

TEST_F(ThemeWidgets, AnAccessoryGrowsWithTheTextAndMirrorsForRightToLeft) {
  EXPECT_EQ(Accessory::checkmark(true)->sizeHint(), QSize(24, 24));
  EXPECT_EQ(Accessory::none()->sizeHint(), QSize(0, 0));
  auto& chevron = place(std::make_unique<Accessory>(Accessory::Style::disclosure, Accessory::Size::large));
  EXPECT_EQ(chevron.size(), QSize(36, 36));
  platform::setTextScale(2);
  // A scale that is not a number must be ignored, so the doubled one stays in force and 36 becomes
  // 72.
  platform::setTextScale(std::nan(""));
  const QImage leftToRight = snapshot(chevron);
  EXPECT_EQ(chevron.size(), QSize(72, 72));
  chevron.setLayoutDirection(Qt::RightToLeft);
  // Shows first that the direction changes the picture at all; a symmetrical drawing would pass
  // the mirror check without being mirrored.
  EXPECT_NE(snapshot(chevron), leftToRight);
  EXPECT_EQ(snapshot(chevron), leftToRight.mirrored(true, false));
}

TEST_F(ThemeWidgets, AnEmptyAccessoryThatIsGivenAStyleAppearsOnlyWithItsRow) {
  auto accessory = Accessory::none();
  // The accessory has no parent yet, and Qt would open a window of its own for it if it were made
  // visible now.
  accessory->setAccessoryStyle(Accessory::Style::disclosure);
  EXPECT_FALSE(accessory->isVisible());
  EXPECT_TRUE(place(std::move(accessory)).isVisible());
}

TEST_F(ThemeWidgets, AFlagGrowsWithTheTextAndItsCurveReachesOutsideIt) {
  auto& flag = place(std::make_unique<BastionFlagView>("JP", std::nullopt));
  platform::setTextScale(2);
  // These two points lie 6 to the left of the flag and 6 below its bottom edge at 40, where the
  // curve is drawn outside the view's own bounds.
  EXPECT_THAT(pixel(-6, 26), isColor(color(Context::text, Style::hint)));
  EXPECT_THAT(pixel(20, 46), isColor(color(Context::text, Style::hint)));
  // White ground near the left edge, the red disc in the middle, and a clear rounded corner.
  EXPECT_THAT(pixel(6, 20), isColor(Color::fromRGB(0xFFFFFF)));
  EXPECT_LT(pixel(30, 20).green(), 50);
  EXPECT_EQ(pixel(59, 0).alpha(), 0);
  EXPECT_EQ(flag.size(), QSize(60, 40));
  EXPECT_EQ(flag.firstTextBaseline(), 32);
}

// The bounds are loose enough for different shades of red and for resampled images, but leave out
// white, whose green is 255, and clear pixels, whose red is 0.
bool isRed(const QColor& color) {
  return color.red() > 150 && color.green() < 90 && color.blue() < 110;
}

TEST_F(ThemeWidgets, AFlagFillsItsFrameWithoutBeingStretched) {
  // Each image has the proportions of the frames that the theme gives flags, and Japan's disc stays round.
  for (const Image& flag : {image(Asset::jp), image(Asset::Flags::jp), *IconProvider.flag("JP")}) {
    // The frames for flags have a ratio of 3 to 2.
    EXPECT_DOUBLE_EQ(flag.size().width / flag.size().height, 1.5);
    const QImage& bitmap = flag.bitmap();
    // Starts as a null rectangle, which a union ignores, and grows pixel by pixel into the
    // bounding box of the disc.
    QRect disc;
    for (int y = 0; y < bitmap.height(); ++y) {
      for (int x = 0; x < bitmap.width(); ++x) {
        if (isRed(bitmap.pixelColor(x, y))) disc |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_NEAR(disc.width(), disc.height(), 1) << bitmap.width();
  }

  // A frame of other proportions shows the middle of the image, where the disc is wider than the frame.
  place(std::make_unique<BastionFlagView>("JP", "JP", FlagSizes::tvListSize));
  // Both points are at mid-height, near the left and right edges of the frame, and both must be
  // red, as the image is cropped rather than squeezed.
  for (const int x : {192, 207}) EXPECT_TRUE(isRed(pixel(x, 20))) << x;
  EXPECT_FALSE(isRed(pixel(200, 3)));
}

TEST_F(ThemeWidgets, ALiteralFontSizeKeepsItsFraction) {
  // Qt's points are of 1/72 inch, and these are its device-independent pixels.
  const double pointsPerQtPoint = QLabel().logicalDpiY() / 72.0;
  // The first size keeps its fraction; the other two are limited to the range from 1 to 4096.
  for (const double size : {13.5, 0.25, 9000.5}) {
    const QFont font = themeFont(size, true);
    EXPECT_DOUBLE_EQ(font.pointSizeF() * pointsPerQtPoint, std::clamp(size, 1.0, 4096.0)) << size;
    EXPECT_TRUE(font.bold());
  }
  // QFont reports a pixel size of -1 for a font that was set in points, so this shows that a whole
  // size is set in pixels.
  EXPECT_EQ(themeFont(14).pixelSize(), 14);
}

TEST_F(ThemeWidgets, WidgetsThatNoStyleTouchedAreLegibleInBothAppearances) {
  useThemePalette();
  // Called again on purpose: the second call must not add another palette object to the
  // application.
  useThemePalette();
  EXPECT_EQ(qApp->findChildren<QObject*>("themePalette").size(), 1);
  background(window, Style::normal);
  auto& label = place(std::make_unique<QLabel>("Kill switch"));
  for (const Appearance appearance : {Appearance::aqua, Appearance::darkAqua}) {
    platform::setEffectiveAppearance(appearance);
    const auto colorOf = [](const QColor& color) {
      return Color{color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    };
    // Read anew in each round, because the palette has to have changed with the appearance.
    const QPalette palette = QApplication::palette();
    for (const auto& [text, fill] :
         std::initializer_list<std::pair<QPalette::ColorRole, QPalette::ColorRole>>{
             {QPalette::WindowText, QPalette::Window},
             {QPalette::Text, QPalette::Base},
             {QPalette::PlaceholderText, QPalette::Base},
             {QPalette::ButtonText, QPalette::Button},
             {QPalette::HighlightedText, QPalette::Highlight},
             {QPalette::ToolTipText, QPalette::ToolTipBase},
             {QPalette::Link, QPalette::Window}}) {
      EXPECT_GE(test::contrast(colorOf(palette.color(text)), colorOf(palette.color(fill))), 4.5)
          << text << " on " << fill;
    }

    const QImage drawn = snapshot(label);
    const Color fill = cgColor(Context::background, Style::normal);
    double mostContrast = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        // The label itself is clear, over the window's background.
        const QColor ink = drawn.pixelColor(x, y);
        // Half-covered pixels at the edges of letters are skipped, as their colour is not what
        // appears over the background. If no text is drawn, the maximum stays 0 and the check
        // below fails.
        if (ink.alpha() == 255) mostContrast = std::max(mostContrast, test::contrast(colorOf(ink), fill));
      }
    }
    EXPECT_GE(mostContrast, 4.5);
  }
}

TEST_F(ThemeWidgets, ABorderLiesAstrideTheEdgeOfTheClippedView) {
  auto& view = place(std::make_unique<QWidget>());
  frame(view, Size{100, 60});
  background(view, Style::strong);
  // A width of 4 puts 2 points on either side of the edge, so rows -2 to 1 show the border and row
  // 2 the background. The radius leaves the corner itself clear.
  themeBorder(view, {.style = Style::inverted, .lineWidth = 4, .cornerRadius = CornerRadius::radius16});
  for (const Appearance appearance : {Appearance::aqua, Appearance::darkAqua}) {
    platform::setEffectiveAppearance(appearance);
    EXPECT_THAT(pixel(50, -2), isColor(color(Context::border, Style::inverted)));
    EXPECT_THAT(pixel(50, 1), isColor(color(Context::border, Style::inverted)));
    EXPECT_THAT(pixel(50, 2), isColor(color(Context::background, Style::strong)));
    EXPECT_EQ(pixel(0, 0).alpha(), 0);
    // Compares the real screen with the snapshot, which is painted separately. The view starts at
    // (10, 10), so (50, -2) in the view is (60, 8) in the window; this needs a screen with one
    // pixel per point.
    const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(onScreen.pixelColor(60, 8), pixel(50, -2));
    EXPECT_EQ(onScreen.pixelColor(60, 40), pixel(50, 30));
  }
}

TEST_F(ThemeWidgets, AStyledShapeIsStrokedOverItsFill) {
  const Color red = Color::fromRGB(0xFF0000);
  const auto square = [](const QRectF& bounds) { return platform::roundedRectangle(bounds, 0); };
  // The stroke of 4 covers rows -2 to 1. Row 1 lies inside the shape, and must be pure red
  // although the fill is there as well.
  frame(place(style(square, red, 4, translucentLight)), Size{40, 40});
  EXPECT_THAT(pixel(20, -2), isColor(red));
  EXPECT_THAT(pixel(20, 1), isColor(red));
  EXPECT_THAT(pixel(20, 2), isColor(translucentLight));
}

TEST_F(ThemeWidgets, ADashedBorderLiesOnePointInsideWithDashesOfEightPoints) {
  auto& view = place(std::make_unique<QWidget>());
  frame(view, Size{200, 60});
  themeBorder(view, {.dashed = true, .lineWidth = 2});
  const QImage image = snapshot(window);
  int inked = 0;
  // The range of 32 points spans two dashes with their gaps, so the sum does not depend on where
  // in the pattern it begins. Row 9 is just outside the view and row 10 its first row.
  for (int x = 40; x < 40 + 32; ++x) {
    EXPECT_EQ(image.pixelColor(x, 9).alpha(), 0);
    inked += image.pixelColor(x, 10).alpha();
  }
  // Two dashes, each with a cap of one point at either end.
  EXPECT_NEAR(inked / 255.0, 20, 0.5);
}

}  // namespace
}  // namespace tavoro::theme
