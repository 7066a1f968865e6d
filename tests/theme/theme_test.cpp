/*
 * Tests the theme: which colour a context and a style lead to, whether text can be read on its
 * background, what palettes hold for each brand, how colour variants are computed, and how flags
 * are laid out. The effective appearance and the current brand are shared by the whole process, so
 * the `Theme` fixture puts both back after each test. Tests on `ThemeInAppearance` run once in
 * light and once in dark. The larger tests walk through tables of inputs and expected results.
 */
#include <cmath>
#include <set>

#include <gmock/gmock.h>

#include "support/contrast.h"
#include "support/temporary_folder.h"
#include "theme/asset_catalog.h"
#include "theme/assets.h"
#include "theme/color_provider.h"
#include "theme/color_variants.h"
#include "theme/context_color.h"
#include "theme/design_settings.h"
#include "theme/design_shadow.h"
#include "theme/flag_layout.h"
#include "theme/icon_set.h"
#include "theme/typography.h"

namespace tavoro::theme {
namespace {

using namespace AppTheme;
using enum Context;
using platform::Appearance;
using platform::Color;
using Palette = TavoroColorPalettemacOS;
using test::contrast;

class Theme : public testing::Test {
  void TearDown() override {
    platform::setEffectiveAppearance(Appearance::aqua);
    setCurrentBrand(Brand::tavoro);
  }
};

// Sets the appearance before each test; the inherited `TearDown` undoes it, so an override here
// would have to call that one.
class ThemeInAppearance : public Theme, public testing::WithParamInterface<Appearance> {
  void SetUp() override { platform::setEffectiveAppearance(GetParam()); }
};

// The empty first argument leaves the suite without a prefix, and the generator ends each test's
// name in `light` or `dark` instead of an index.
INSTANTIATE_TEST_SUITE_P(, ThemeInAppearance, testing::Values(Appearance::aqua, Appearance::darkAqua),
                         [](const auto& info) { return isDark(info.param) ? "dark" : "light"; });

TEST_P(ThemeInAppearance, TheFirstRoleThatMattersDecidesTheColour) {
  const auto role = [](DesktopRole role) { return ColorProvider.color(role); };
  // Plain text has no palette role to compare with: in dark it is a fixed near-white, in light the
  // light half of a catalogue colour.
  const Color plainText =
      isDark(GetParam()) ? Color::fromComponents(255, 255, 254) : Asset::vpnGraphiteTextNorm.color().light;
  // Transparent and disabled together halve the alpha of text, as the last two rows show. The icon
  // and background rows that use them keep theirs.
  const Style faded = Style::transparent + Style::disabled;
  // Each row mixes roles and names the colour of the one that wins. Interactive goes before
  // danger, danger before warning, warning before success, and success before info; hovered goes
  // before active where both are set. Some roles depend on a third: an icon that is interactive,
  // weak and disabled has the disabled text colour, but adding active gives it the active colour
  // of the weak interaction. A link is itself interactive, so link with weak counts as a weak
  // interaction.
  const struct {
    Context context;
    Style style;
    Color expected;
  } cases[] = {
      {field, Style::interactive + Style::danger, role(&Palette::InteractionNorm)},
      {text, Style::interactive + Style::strong, role(&Palette::Primary)},
      {text, Style::interactive + Style::strong + Style::active, role(&Palette::InteractionNormActive)},
      {text, Style::interactive + Style::hovered + Style::active, role(&Palette::InteractionNormHover)},
      {text, Style::link, role(&Palette::LinkNorm)},
      {text, Style::link + Style::active, role(&Palette::LinkActive)},
      {text, Style::link + Style::active + Style::hovered, role(&Palette::LinkHover)},
      {text, Style::link + Style::weak, role(&Palette::InteractionWeak)},
      {icon, Style::interactive + Style::weak + Style::disabled, role(&Palette::TextDisabled)},
      {icon, Style::interactive + Style::weak + Style::disabled + Style::active,
       role(&Palette::InteractionWeakActive)},
      {border, Style::danger + Style::warning, role(&Palette::SignalDanger)},
      {text, Style::warning + Style::success + Style::active, role(&Palette::SignalWarningActive)},
      {icon, Style::success + Style::info, role(&Palette::SignalSuccess)},
      {field, Style::info + Style::hovered + Style::active, role(&Palette::SignalInfoHover)},
      {background, faded, role(&Palette::InteractionDefault)},
      {background, Style::transparent + Style::hovered + Style::active,
       role(&Palette::InteractionDefaultHover)},
      {background, Style::transparent + Style::active + Style::inverted,
       role(&Palette::InteractionDefaultActive)},
      {background, Style::inverted + Style::hovered, role(&Palette::TextNorm)},
      {background, Style::hovered + Style::weak, role(&Palette::InteractionWeakHover)},
      {background, Style::weak + Style::strong, Asset::vpnGraphiteBackgroundWeak.color().resolved()},
      {background, Style::strong, role(&Palette::BackgroundStrong)},
      {background, Style::normal, Asset::vpnGraphiteBackgroundNorm.color().resolved()},
      {border, Style::inverted + Style::weak, role(&Palette::TextNorm)},
      {border, Style::weak, role(&Palette::BorderWeak)},
      {border, Style::hovered, role(&Palette::BorderNorm)},
      {field, Style::hovered + Style::disabled, role(&Palette::FieldHover)},
      {field, Style::disabled, role(&Palette::FieldDisabled)},
      {field, Style::weak, role(&Palette::FieldNorm)},
      {text, Style::primary + Style::weak, role(&Palette::White)},
      {icon, Style::weak + Style::hint, Asset::vpnGraphiteTextWeak.color().resolved()},
      {text, Style::hint + Style::disabled, role(&Palette::TextHint)},
      {icon, faded + Style::inverted, role(&Palette::TextDisabled)},
      {text, Style::inverted, role(&Palette::TextInvert)},
      {text, Style(), plainText},
      {icon, Style::normal + Style::dropdown + Style::vpnGreen + Style::cancel + Style::selected, plainText},
      {text, faded, role(&Palette::TextDisabled).withAlpha(0.5)},
      {text, faded + Style::interactive + Style::weak + Style::hovered,
       role(&Palette::InteractionWeakHover).withAlpha(0.5)},
  };
  for (const auto& [context, style, expected] : cases)
    EXPECT_EQ(cgColor(context, style), expected) << rawValue(context) << ", style " << style.rawValue;
}

TEST_P(ThemeInAppearance, TextIsLegibleOnItsBackgrounds) {
  // Legible here means a contrast of at least 4.5 between the text colour and the fill.
  const auto expectLegible = [](Style foreground, Style fill) {
    EXPECT_GE(contrast(cgColor(text, foreground), cgColor(background, fill)), 4.5)
        << foreground.rawValue << " on " << fill.rawValue;
  };
  // The state applies to the text while the fill stays plain: 8 roles on 3 fills in 3 states make
  // 72 pairs.
  for (const Style state : {Style(), Style::hovered, Style::active}) {
    for (const Style fill : {Style::normal, Style::weak, Style::strong}) {
      for (const Style role : {Style::normal, Style::weak, Style::hint, Style::link, Style::danger,
                               Style::warning, Style::success, Style::info})
        expectLegible(role + state, fill);
    }
    // Now the fill changes its state, as a button does, under text that stays normal.
    expectLegible(Style::normal, Style::interactive + state);
    expectLegible(Style::normal, Style::interactive + Style::weak + state);
  }
  expectLegible(Style::inverted, Style::inverted);
}

TEST_F(Theme, EveryNameOfThePalettesAndTheCatalogueHasAColour) {
  // A set, because several roles may share a name; each name then needs only one lookup.
  std::set<std::string_view> names;
  for (const DesktopRole role : allDesktopRoles) names.insert((macOSPalette.*role).name);
  // Counted before the mobile names join the set, so 74 is the number of distinct desktop names.
  // Adding a role with a new name changes it.
  EXPECT_EQ(names.size(), 74);
  // The mobile palette depends on the current brand, so its names are gathered under each brand in
  // turn.
  for (const Brand brand : {Brand::tavoro, Brand::keyring, Brand::coffer}) {
    setCurrentBrand(brand);
    for (const MobileRole role : allMobileRoles) {
      const TavoroColor entry = (ColorProvider.iOSPalette().*role)();
      // An entry without a dark name of its own inserts the same name twice, which the set folds
      // into one.
      names.insert({entry.name, entry.alternativeDarkName.value_or(entry.name)});
    }
  }
  for (const std::string_view name : names) EXPECT_TRUE(designResourcesBundle().color(name)) << name;
  for (const ColorAsset* asset : Asset::allColors) EXPECT_TRUE(asset->find()) << asset->name;
}

TEST_F(Theme, TheMobilePaletteFollowsTheBrandButMobileLookupsDoNot) {
  const auto& defaults = TavoroColorPaletteiOS::instance;
  EXPECT_EQ(UIColorManager.brand(), Brand::tavoro);
  EXPECT_EQ(defaults.BackgroundNorm(), (TavoroColor{"MobileBackgroundNorm", 0x1C1B24}));
  // The brand is set through one provider and read through another, which shows that they share
  // it.
  ColorProvider.setBrand(Brand::keyring);
  EXPECT_EQ(UIColorManager.iOSPalette().BackgroundNorm(),
            (TavoroColor{"MobileBackgroundNormKeyringTheme", 0x1C1B24}));

  // The mobile lookup must give the same colour under both brands, although the palette entries
  // themselves change with the brand.
  const Color before = LockerColorProviderMobile.color(&ColorPaletteiOS::BrandNorm);
  ColorProvider.setBrand(Brand::coffer);
  EXPECT_EQ(LockerColorProviderMobile.color(&ColorPaletteiOS::BrandNorm), before);
  const ColorPaletteiOS& coffer = ColorProvider.iOSPalette();
  // This entry has no numeric value but a second name, used for the dark colour.
  EXPECT_EQ(coffer.NotificationError(), (TavoroColor{"Bittersweet", std::nullopt, "VividTangerine"}));
  EXPECT_EQ(coffer.TextInverted(), (TavoroColor{"MobileShade0", 0x0C0C14}));
  EXPECT_EQ(coffer.Shade15(), (TavoroColor{"MobileShade15", 0x292733}));
}

TEST_F(Theme, AProvidersColourIsFixedAndItsDeclarativeColourFollowsTheAppearance) {
  const platform::DynamicColor dynamic = ColorProvider.declarativeColor(&Palette::BackgroundNorm);
  // If both halves were equal, the checks that follow couldn't tell light from dark.
  ASSERT_NE(dynamic.light, dynamic.dark);
  {
    // While this scope lives, drawing happens in a dark appearance. The declarative colour and the
    // default in-app theme follow it; `color` still returns the light value, and the light in-app
    // theme stays light.
    const platform::DrawingAppearanceScope scope(Appearance::accessibilityHighContrastVibrantDark);
    EXPECT_EQ(dynamic.resolved(), dynamic.dark);
    EXPECT_EQ(ColorProvider.color(&Palette::BackgroundNorm), dynamic.light);
    EXPECT_EQ(appearance(InAppTheme::default_), Appearance::accessibilityHighContrastVibrantDark);
    EXPECT_EQ(appearance(InAppTheme::light), Appearance::aqua);
  }
  // The scope has ended, so the same object resolves to its light half again.
  EXPECT_EQ(dynamic.resolved(), dynamic.light);
  const AppearanceAwareColor aware =
      LockerColorProviderDesktop.appearanceAwareColor(&Palette::BackgroundNorm);
  // This kind of colour is handed the appearance instead of looking it up. Variants count as their
  // base: vibrant dark is dark, high-contrast aqua is light.
  EXPECT_EQ(aware.using_(Appearance::vibrantDark), dynamic.dark);
  EXPECT_EQ(aware.using_(Appearance::accessibilityHighContrastAqua), dynamic.light);
}

TEST_F(Theme, VariantsLowerLightnessAndSaturation) {
  using platform::HSBA;
  // The table is in HSB, but its numbers come from steps in HSL: strong takes 0.05 off both
  // lightness and saturation, intense 0.1, and neither falls below 0. Pure red has lightness 0.5
  // and saturation 1. Strong makes them 0.45 and 0.95, so the brightness is 0.45 + 0.95 × 0.45 =
  // 0.8775 and the HSB saturation 2 × (1 − 0.45 / 0.8775) = 0.974359. A grey has no hue, so 0.3
  // comes back as 0. Alpha is kept.
  const struct {
    HSBA color, strong, intense;
  } cases[] = {
      {{0, 0, 1, 1}, {0, 0, 0.95, 1}, {0, 0, 0.9, 1}},
      {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
      {{0, 1, 1, 1}, {0, 0.974359, 0.8775, 1}, {0, 0.947368, 0.76, 1}},
      {{0.3, 0, 0.5, 0.25}, {0, 0, 0.45, 0.25}, {0, 0, 0.4, 0.25}},
      {{0.3, 1, 1, 1}, {0.3, 0.974359, 0.8775, 1}, {0.3, 0.947368, 0.76, 1}},
      {{0.6, 0.5, 0.8, 1}, {0.6, 0.538206, 0.7525, 1}, {0.6, 0.571429, 0.7, 1}},
      {{0.9, 0.5, 0.8, 1}, {0.9, 0.538206, 0.7525, 1}, {0.9, 0.571429, 0.7, 1}},
  };
  // Converting between colour models rounds, so hue, saturation and brightness may differ by a
  // millionth. Alpha isn't computed and must match exactly.
  const auto isNear = [](HSBA expected) {
    const auto near = [](double value) { return testing::DoubleNear(value, 1e-6); };
    return testing::FieldsAre(near(expected.hue), near(expected.saturation), near(expected.brightness),
                              expected.alpha);
  };
  for (const auto& [color, strong, intense] : cases) {
    EXPECT_THAT(computedStrongVariant(Color::fromHSBA(color)).hsba(), isNear(strong));
    EXPECT_THAT(computedIntenseVariant(Color::fromHSBA(color)).hsba(), isNear(intense));
  }
}

// Exists for its name alone, which the base class turns into the reuse identifier.
struct ServerCell : Reusable<ServerCell> {};

TEST_F(Theme, TheVocabularyHasItsRawValuesAndNames) {
  // A style is a set of bits: 1026 is 1024 + 2, one bit each for hint and interactive, which is
  // also how a link describes itself.
  EXPECT_EQ(Style::link.rawValue, 1026);
  EXPECT_EQ(Style::normal.debugDescription(), "normal");
  EXPECT_EQ((Style::normal + Style::selected).debugDescription(), "");
  EXPECT_EQ(Style::link.debugDescription(), "hint, interactive");
  // Text in the wrong case and numbers that no enumerator has give an empty optional, not a
  // nearest match.
  EXPECT_EQ(fromRawValue<Context>("Text"), std::nullopt);
  EXPECT_EQ(fromRawValue<CornerRadius>(2.5), CornerRadius::radius2Half);
  EXPECT_EQ(fromRawValue<FontSize>(13), std::nullopt);
  EXPECT_EQ(rawValue(MacAppLayout::mainAppDefaultWidth), 620);
  // The country code is put in lower case for this kind of image name.
  EXPECT_EQ(imageName(FlagStyle::large, "CH"), "ch-large");
  EXPECT_EQ(themeFont({Typography::body}).weight, platform::FontWeight::light);
  EXPECT_EQ(themeFont({Typography::subHeadline, true}),
            (platform::Font{platform::TextStyle::subheadline, platform::FontWeight::semibold}));
  EXPECT_EQ(ServerCell::reuseIdentifier(), "ServerCell");
  EXPECT_EQ(Asset::dismissButton.name, "Dismiss button");
  EXPECT_EQ(Asset::eac.name, "EAC");
  EXPECT_EQ(Asset::Flags::mostRecent.name, "Flags/MostRecent");
  // A special flag stays distinct from a country whose code happens to be the same word.
  EXPECT_NE(Flag::fastest(), Flag::country("Fastest"));
}

TEST_F(Theme, FlagsAreLaidOutFromTheirPreset) {
  using Picture = FlagLayout::Picture;
  using Line = FlagLayout::Line;
  // The first code is the main flag, the second the entry flag, drawn smaller at the lower left.
  // Rectangles are x, y, width and height: 6 + 24 gives the layout's width of 30, and 12 + 12 its
  // height of 24. The text baseline, 16, is the main flag's lower edge.
  const FlagLayout stacked = FlagLayout::bastion("NZ", "CH", FlagSizes::defaultSize);
  EXPECT_EQ(stacked.size, (platform::Size{30, 24}));
  EXPECT_EQ(stacked.entryFlag, (Picture{"Flags/CH", {0, 12, 18, 12}, 2.5}));
  EXPECT_EQ(stacked.shadow, (Line{{5, 12}, 4, {18, 18}}));
  EXPECT_EQ(stacked.flag, (Picture{"Flags/NZ", {6, 0, 24, 16}, 4}));
  EXPECT_EQ(stacked.firstTextBaseline, 16);

  // Without an entry country a curve takes the place of the second flag and its shadow, and the
  // main flag grows from 24 by 16 to 30 by 20.
  const FlagLayout curved = FlagLayout::bastion("NZ", std::nullopt, FlagSizes::defaultSize);
  EXPECT_EQ(curved.curve, (Line{{-3, 10}, 7, {20, 23}}));
  EXPECT_EQ(curved.flag, (Picture{"Flags/NZ", {0, 0, 30, 20}, 4}));

  // A simple flag names its picture by the bare code, without the `Flags/` folder that the other
  // layouts use.
  EXPECT_EQ(FlagLayout::simple("NZ", FlagSizes::tvListSize).flag, (Picture{"NZ", {0, 0, 210, 140}, 0}));
  const FlagLayout large = FlagLayout::bastion("NZ", "", FlagSizes::tvListSize);
  EXPECT_EQ(large.flag, (Picture{"Flags/NZ", {190, 0, 20, 40}, 4}));
  EXPECT_EQ(large.entryFlag, (Picture{"Flags/", {0, 100, 20, 40}, 2.5}));
}

TEST_F(Theme, WhatIsMissingFromTheInstallationStopsTheProcess) {
  const ColorAsset missing("Missing");
  // Only the declarative colour tolerates a missing asset and gives a default value; asking for
  // the colour itself ends the process.
  EXPECT_EQ(missing.declarativeColor(), platform::DynamicColor());
  // A death test runs its statement in a child process and matches the text against what that
  // writes to stderr, so the test itself goes on.
  EXPECT_DEATH(missing.color(), "Unable to load color asset named Missing\\.");
  const test::TemporaryFolder empty;
  // An empty folder still opens as a bundle; it is the catalogue built from it that can't go on.
  EXPECT_DEATH(AssetCatalog(*platform::Bundle::open(empty.path())), "unable to read the assets of");
}

}  // namespace
}  // namespace tavoro::theme
