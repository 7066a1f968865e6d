// Renders the views to PNG files in the build folder's gallery/, for people to look at: each page in the
// light appearance, in the dark one, and the two one above the other. docs/images/views.png is a copy of
// views.png.

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <set>

#include "app_core/views/blockwell_stats_view.h"
#include "app_core/views/link_button_style.h"
#include "app_core/views/system_extensions_tutorial_view.h"
#include "platform/ui/decoration.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/assets.h"
#include "theme/widgets/accessory.h"
#include "theme/widgets/application_palette.h"
#include "theme/widgets/checklist_toggle_style.h"
#include "theme/widgets/flag_views.h"
#include "theme/widgets/image_styling.h"
#include "theme/widgets/images.h"
#include "theme/widgets/modifiers.h"
#include "theme/widgets/text_styling.h"
#include "theme/widgets/theme_button_style.h"
#include "views/view_test.h"

namespace tavoro::app_core {
namespace {

using namespace theme;
using namespace theme::AppTheme;
using std::make_unique;
using Tour = SystemExtensionTourAlert;
using View = std::unique_ptr<QWidget>;
using Views = std::vector<View>;
using Gallery = test::ViewTest;

// Fills the grid row by row: with 6 columns, the view at index 7 goes to row 1, column 1.
View grid(int columns, Views views, int spacing = 12) {
  auto view = make_unique<QWidget>();
  auto layout = make_unique<QGridLayout>(view.get());
  layout->setSpacing(spacing);
  layout->setContentsMargins(6, 6, 6, 6);
  // The layout makes the widgets children of the view, which then deletes them, so the smart
  // pointers have to give them up.
  for (int i = 0; i < std::ssize(views); ++i)
    layout->addWidget(views[i].release(), i / columns, i % columns, Qt::AlignCenter);
  // The view already owns the layout as its parent. Without the release the pointer would delete
  // the layout at the end of the function.
  view->setLayout(layout.release());
  return view;
}

// Takes the views as separate arguments, because an initializer list would have to copy them and
// unique pointers cannot be copied. They are pushed in argument order and passed to the overload
// above.
template <class... T>
View grid(int columns, std::unique_ptr<T>... each) {
  Views views;
  (views.push_back(std::move(each)), ...);
  return grid(columns, std::move(views));
}

View checklistRow(const QString& title, bool isOn) {
  auto label = platform::verbatimLabel(title);
  font(*label, {Typography::body});
  styled(*label);
  View row = ChecklistToggleStyle().makeBody(std::move(label), isOn);
  // The same width as the search field in controls(), so that the rows line up in their column.
  row->setFixedWidth(240);
  return row;
}

// One column with a sample of each kind of control, in several states where it has them. The
// second statistics view has no model and so appears switched off, below one with values.
View controls() {
  using Button = ThemeButtonStyle;
  const auto small = [](const QString& label, Button::Style style, bool isEnabled) {
    auto button = make_unique<StyledButton>(label, Button{Button::Padding::small, style});
    button->setEnabled(isEnabled);
    return button;
  };
  auto field = make_unique<QLineEdit>();
  style(*field, "Search for a country");
  field->setFixedWidth(240);
  auto accessories = grid(4, Accessory::checkmark(true), Accessory::checkmark(false), Accessory::disclosure(),
                          Accessory::externalLink());
  themeBorder(*accessories, {.dashed = true});
  Views flags;
  for (const Flag& flag :
       {Flag::fastest(), Flag::mostRecent(), Flag::random(), Flag::gateway(), Flag::country("BR"),
        Flag::country("CA"), Flag::country("UK"), Flag::country("KR"), Flag::country("ZA")})
    flags.push_back(make_unique<SimpleFlagView>(flag));
  // With the nine single flags, these three fill two rows of six.
  flags.push_back(make_unique<BastionFlagView>("NZ", "CH"));
  flags.push_back(make_unique<BastionFlagView>("US", "SE"));
  flags.push_back(make_unique<BastionFlagView>("IS", std::nullopt));
  // Qt's own widgets, which no style of the theme touches.
  auto unstyled = grid(2, make_unique<QLabel>("Plain label"), make_unique<QCheckBox>("Plain check box"));
  return grid(
      1, IconProvider.declarativeImage(&TavoroIconSet::vpnWordmarkNoBackground),
      make_unique<BlockwellStatsView>(BlockwellModel{342, 12'345, 58'200'000, true}),
      make_unique<BlockwellStatsView>(), grid(6, std::move(flags)), checklistRow("Kill switch", true),
      checklistRow("Port forwarding", false), std::move(field),
      grid(3, small("Connect", Button::Style::primary, true), small("Cancel", Button::Style::secondary, true),
           small("Off", Button::Style::secondary, false)),
      make_unique<StyledButton>("Learn more", LinkButtonStyle{}), std::move(accessories),
      std::move(unstyled));
}

View flagSheet() {
  Views views;
  // The first six characters of an asset's name are a prefix, and the rest is the code that the
  // flag view expects. A name shorter than that would make substr throw.
  for (const ImageAsset asset : Asset::Flags::allImages)
    views.push_back(make_unique<SimpleFlagView>(asset.name.substr(6)));
  return grid(21, std::move(views), 8);
}

/// The glyphs, or else all the other pictures but the countries'.
View iconSheet(bool glyphs) {
  Views views;
  // Sorts the images by their template flag, so that each one passed in lands on exactly one of
  // the two sheets.
  const auto add = [&](platform::Image image, bool isAlwaysDark = false) {
    if (image.isTemplate != glyphs) return;
    // Limits the height and keeps the proportions, so 200 by 128 becomes 100 by 64. Smaller images
    // are not enlarged.
    if (image.size().height > 64) image = resizeWhilePreservingRatio(image, std::nullopt, 64);
    auto view = make_unique<platform::ImageView>(image);
    // Glyphs are templates and take their colour from the style; the other pictures bring their
    // own.
    if (glyphs) styled(*view);
    // Made for a dark background only, it would vanish on a light one.
    if (isAlwaysDark) {
      // The plate is painted this far beyond the image on each side, so the same margin is also
      // passed to addBackground. Being constexpr, it can be used in the lambda without a capture.
      constexpr double margin = 4;
      const auto plate = [](QPainter& painter, const QRectF& bounds) {
        painter.fillPath(
            platform::roundedRectangle(bounds.adjusted(-margin, -margin, margin, margin), margin),
            platform::toQColor(Asset::vpnGraphiteBackgroundNorm.color().dark));
      };
      platform::addBackground(*view, plate, margin);
    }
    views.push_back(std::move(view));
  };
  // An icon with a fallback name for the VPN is added twice: as it normally looks, and in its
  // variant for dark mode, which needs the plate.
  for (const IconKeyPath icon : allIcons) {
    add(IconProvider.image(icon));
    if ((iconSet.*icon).vpnFallbackName) add(DarkModePreferingIcon{icon}.darkModePrefering(), true);
  }
  for (const ImageAsset asset : Asset::allImages) {
    // Names of up to three characters are the country codes, such as "CH", which the sheet leaves
    // out.
    if (asset.name.size() > 3) add(image(asset), asset.name.ends_with("always-dark"));
  }
  return grid(glyphs ? 25 : 6, std::move(views), glyphs ? 8 : 14);
}

// Looks at every fourth pixel in both directions, a sixteenth of the image, which is enough to
// tell a drawn page from a blank one and much quicker for large pages.
std::size_t colorCount(const QImage& image) {
  std::set<QRgb> colors;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) colors.insert(image.pixel(x, y));
  }
  return colors.size();
}

// Expects both images to have the same device pixel ratio. The size of the result is counted in
// device pixels, but the painter works in device-independent ones: two images 800 pixels high at a
// ratio of 2 give a height of 1600, and the second is drawn at 400.
QImage oneAboveTheOther(const QImage& top, const QImage& bottom) {
  QImage both(top.width(), top.height() + bottom.height(), top.format());
  both.setDevicePixelRatio(top.devicePixelRatio());
  // A new QImage has undefined contents, which would show wherever the two images leave it
  // uncovered.
  both.fill(Qt::transparent);
  QPainter painter(&both);
  painter.drawImage(QPointF(), top);
  painter.drawImage(QPointF(0, top.deviceIndependentSize().height()), bottom);
  return both;
}

TEST_F(Gallery, EveryViewDrawsDifferentlyInTheTwoAppearances) {
  // Without this, the unstyled widgets in controls() would not take their colours from the theme.
  useThemePalette();
  const QDir folder(QCoreApplication::applicationDirPath() + "/../gallery");
  // Stops the test here, since no picture could be saved without the folder.
  ASSERT_TRUE(folder.mkpath("."));
  // The pages are all built before the appearance is first switched, so a view that fixed its
  // colours when it was constructed would look the same in both pictures.
  const std::pair<QString, View> pages[] = {
      {"views", grid(2, make_unique<SystemExtensionsTutorialView>(true, Tour::FirstAppLaunch{}), controls())},
      {"tutorial", grid(1, make_unique<SystemExtensionsTutorialView>(
                               false, Tour::InAppPrompt{{Tour::Feature::splitTunneling}}))},
      {"flags", flagSheet()},
      {"icons", iconSheet(true)},
      {"pictures", iconSheet(false)},
  };
  for (const auto& [name, page] : pages) {
    background(*page, Style::normal);
    // The page has no parent to lay it out, so it is given the size that its contents ask for.
    page->resize(page->sizeHint());
    test::show(*page);
    platform::setEffectiveAppearance(platform::Appearance::aqua);
    const QImage light = test::snapshot(*page, 2);
    platform::setEffectiveAppearance(platform::Appearance::darkAqua);
    const QImage dark = test::snapshot(*page, 2);
    page->hide();
    // The poorer of the two pictures has to pass, so a page that is blank in just one appearance
    // is noticed as well.
    EXPECT_GT(std::min(colorCount(light), colorCount(dark)), 100) << name.toStdString() << " is blank";
    EXPECT_TRUE(light != dark) << name.toStdString();
    // Saving stops at the first failure. Each page gives three files, for example flags-light.png,
    // flags-dark.png and flags.png.
    EXPECT_TRUE(light.save(folder.filePath(name + "-light.png")) &&
                dark.save(folder.filePath(name + "-dark.png")) &&
                oneAboveTheOther(light, dark).save(folder.filePath(name + ".png")));
  }
}

}  // namespace
}  // namespace tavoro::app_core
