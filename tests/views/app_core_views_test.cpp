/*
 * Checks the tutorial about system extensions, the colours of link buttons, the statistics tiles
 * and the fitting of text into a frame. The tutorial is tested at two levels: its model as a table
 * of origins and expected texts, and its view by reading back the labels and buttons that it
 * holds. Views are shown before they are measured, clicked or sampled, because layout and painting
 * depend on it. Colours are compared with the theme's own values rather than with literals.
 */
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include "app_core/clients/link_opener.h"
#include "app_core/views/blockwell_stats_view.h"
#include "app_core/views/fitted_text.h"
#include "app_core/views/link_button_style.h"
#include "app_core/views/system_extensions_tutorial_view.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "strings/localizable.h"
#include "theme/context_color.h"
#include "views/view_test.h"

namespace tavoro::app_core {
namespace {

using namespace theme::AppTheme;
using domain::VPNLink;
using test::isColor;
using testing::ElementsAre;
using Tour = SystemExtensionTourAlert;
using enum Tour::Feature;
using AppCoreViews = test::ViewTest;

// Parsing the text as HTML resolves tags and entities, so "&amp;" comes back as "&" and the tests
// can compare what a reader sees.
QString plainText(const QString& html) {
  return QTextDocumentFragment::fromHtml(html).toPlainText();
}

/// The texts of the labels and then of the buttons, as they read.
QStringList textsOf(const QWidget& view) {
  // Both searches follow the order of the child widgets, and the tests compare the whole list, so
  // reordering the widgets of a view changes the result even if it looks the same.
  QStringList texts;
  for (const QLabel* label : view.findChildren<QLabel*>())
    texts += label->textFormat() == Qt::PlainText ? label->text() : plainText(label->text());
  for (const QAbstractButton* button : view.findChildren<QAbstractButton*>()) texts += button->text();
  return texts;
}

TEST(Tutorial, ItsTextsAndHelpLinkDependOnTheOriginAndTheSystemVersion) {
  namespace L = Localizable;
  // One row for each origin. The turn-on step has two columns because its wording depends on the
  // system version as well as on the features; the last row covers a prompt that names no feature
  // at all.
  const struct {
    Tour::Origin origin;
    std::string title, subtitle, newTurnOnStep, oldTurnOnStep;
    bool linksToSplitTunneling;
  } cases[] = {
      {Tour::FirstAppLaunch{}, L::sysexTutorialTitleSetup(), L::sysexTutorialSubtitleApp(),
       L::sysexTutorialStepTurnOnBothOk(), L::sysexTutorialStepTurnOnBothOk(), true},
      {Tour::InAppPrompt{{splitTunneling, wireguard}}, L::sysexTutorialTitleEnable(),
       L::sysexTutorialSubtitleSt(), L::sysexTutorialStepTurnOnBothDone(), L::sysexTutorialStepTurnOnBothOk(),
       true},
      {Tour::InAppPrompt{{wireguard}}, L::sysexTutorialTitleEnable(), L::sysexTutorialSubtitleWg(),
       L::sysexTutorialStepTurnOnWgDone(), L::sysexTutorialStepTurnOnWgOk(), false},
      {Tour::InAppPrompt{{splitTunneling}}, L::sysexTutorialTitleEnable(), L::sysexTutorialSubtitleSt(),
       L::sysexTutorialStepTurnOnStDone(), L::sysexTutorialStepTurnOnStOk(), true},
      {Tour::InAppPrompt{}, L::sysexTutorialTitleEnableTavoro(), L::sysexTutorialSubtitleFeatures(),
       L::sysexTutorialStepTurnOnExtensionsDone(), L::sysexTutorialStepTurnOnExtensionsOk(), false},
  };
  for (const auto& row : cases) {
    // The new turn-on step comes from a different string in each row, so it is enough to identify
    // the row that failed.
    SCOPED_TRACE(row.newTurnOnStep);
    const SystemExtensionsTutorialModel newer{true, row.origin};
    const SystemExtensionsTutorialModel older{false, row.origin};
    EXPECT_EQ(newer.title(), row.title);
    EXPECT_EQ(older.subtitle(), row.subtitle);
    EXPECT_THAT(newer.steps(), ElementsAre(L::sysexTutorialStepClickOpen(), row.newTurnOnStep,
                                           L::sysexTutorialStepAuthenticate()));
    EXPECT_THAT(older.steps(),
                ElementsAre(L::sysexTutorialStepClickSecurity(), L::sysexTutorialStepClickAllow(),
                            L::sysexTutorialStepAuthenticateDetails(), row.oldTurnOnStep));
    // Split tunneling decides first: its page is expected on both versions. The version matters
    // just for the other rows, so the WireGuard row expects the macOS 15 page from the newer model
    // and the general page from the older one.
    EXPECT_EQ(newer.helpLink(), row.linksToSplitTunneling ? VPNLink::learnMoreFerrolite
                                                          : VPNLink::systemExtensionsInstallationHelpMacOS15);
    EXPECT_EQ(older.helpLink(), row.linksToSplitTunneling ? VPNLink::learnMoreFerrolite
                                                          : VPNLink::systemExtensionsInstallationHelp);
  }
}

TEST_F(AppCoreViews, TheTutorialShowsItsStepsAndItsButtonsOpenTheirLinks) {
  std::vector<platform::URL> opened;
  // Optional, so that the view can be constructed inside the block below and still outlive it.
  std::optional<SystemExtensionsTutorialView> view;
  {
    // The override lasts until the end of the block, and the view must be built within it to
    // receive the recording opener. The clicks come later, which shows that the view keeps the
    // opener it was built with.
    const auto scope = platform::overrideDependency<LinkOpener>(
        LinkOpener([&](const platform::URL& url) { opened.push_back(url); }));
    view.emplace(true, Tour::FirstAppLaunch{});
  }
  test::show(*view);
  EXPECT_THAT(
      textsOf(*view),
      ElementsAre(
          "Set up Tavoro VPN",
          "To use Tavoro VPN, you need to enable the following system extensions on your Mac:", "WireGuard",
          "Split tunneling", "How to enable extensions", "1", "Click Open Network Extensions.", "2",
          "Turn on the WireGuard and split tunneling switches, then click OK.", "3",
          "Authenticate with password or Touch ID if asked.", "Open Network Extensions", "Didn't work?"));

  // The buttons are clicked in the order in which the list above names them, so the settings
  // address is expected first and the help page second.
  for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) test::click(*button);
  EXPECT_THAT(
      opened,
      ElementsAre(platform::URL::parse(
                      "x-apple.systempreferences:com.apple.ExtensionsPreferences?extensionPointIdentifier="
                      "com.apple.system_extension.network_extension.extension-point"),
                  url(VPNLink::learnMoreFerrolite)));
}

TEST_F(AppCoreViews, TheLongestTutorialFitsItsFrame) {
  SystemExtensionsTutorialView view(false, Tour::InAppPrompt{{wireguard, splitTunneling}});
  test::show(view);
  EXPECT_EQ(view.size(), QSize(864, 574));
  // The fixed size alone would not reveal cut-off text, so the height that the layout needs at
  // this width must also fit into the view.
  EXPECT_LE(view.layout()->totalHeightForWidth(view.width()), view.height());
}

TEST_F(AppCoreViews, ALargerTextLengthensTheTutorialRatherThanCutLinesOff) {
  SystemExtensionsTutorialView view(false, Tour::InAppPrompt{{wireguard, splitTunneling}});
  test::show(view);
  // The scales fall, so the view has to shrink back after it has grown, not just grow.
  for (const double scale : {2.0, 1.5, 1.0}) {
    SCOPED_TRACE(scale);
    platform::setTextScale(scale);
    // The change of scale reaches the layout through posted events, which must be handled before
    // the sizes are read.
    QCoreApplication::processEvents();
    const int needed = view.layout()->totalHeightForWidth(864);
    // 574 is the least height: a layout that needs 700 would give 700, and one that needs 500
    // would still give 574.
    EXPECT_EQ(view.size(), QSize(864, std::max(574, needed)));
    // Makes sure that both sides of the maximum above are exercised: the larger scales must
    // overflow the normal height and the scale of 1 must not.
    EXPECT_EQ(needed > 574, scale > 1);
  }
}

TEST(LinkButton, HoverBeatsPress) {
  const auto colorWhen = [](theme::ButtonConfiguration state) {
    return LinkButtonStyle().makeBody(state).foreground;
  };
  EXPECT_EQ(colorWhen({}), theme::color(Context::text, Style::link));
  EXPECT_EQ(colorWhen({.isPressed = true}), theme::color(Context::text, Style::link + Style::active));
  EXPECT_EQ(colorWhen({.isPressed = true, .isHovered = true}),
            theme::color(Context::text, Style::link + Style::hovered));
}

TEST_F(AppCoreViews, OnlyTheTileUnderThePointerIsHighlightedAndShowsItsHelp) {
  BlockwellStatsView view;
  test::show(view);
  EXPECT_EQ(view.size(), QSize(256, 72));
  // The centre of the view lies in the middle of the three tiles.
  QWidget& trackers = *view.childAt(128, 36);
  test::movePointerTo(trackers);
  const QImage image = test::snapshot(view);
  // The three points are 80 pixels apart and take the same place in each tile, clear of its text.
  // The outer two must match, and the middle one, under the pointer, must differ.
  EXPECT_THAT(image.pixelColor(12, 10), isColor(theme::color(Context::background, Style::weak)));
  EXPECT_NE(image.pixelColor(92, 10), image.pixelColor(12, 10));
  EXPECT_EQ(image.pixelColor(172, 10), image.pixelColor(12, 10));

  // Sending the event directly to the tile asks for its help at once, without waiting for the
  // pointer to rest.
  QHelpEvent rest(QEvent::ToolTip, {}, trackers.mapToGlobal(QPoint()));
  QApplication::sendEvent(&trackers, &rest);
  EXPECT_EQ(plainText(QToolTip::text()).toStdString(), Localizable::blockwellStatsHintTrackers());
  // Help is plain text, although tooltips may be read as HTML. Getting the same characters back
  // after parsing proves that the markup was escaped.
  platform::setHelp(trackers, "<b>a</b> &amp;");
  EXPECT_EQ(plainText(trackers.toolTip()), "<b>a</b> &amp;");
}

TEST_F(AppCoreViews, TheStatisticsTakeTheHintColourWhileTheFilterIsOff) {
  BlockwellStatsView view;
  test::show(view);
  const auto showsColor = [&view](Style style) {
    const QImage image = test::snapshot(view, 4);
    // Reading the image as one run of 32-bit pixels works because rows of that depth have no
    // padding between them.
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constBits());
    const QRgb color = platform::toQColor(theme::color(Context::text, style)).rgba();
    // Exact matches alone are counted, so the blended pixels at the edges of letters drop out. The
    // threshold keeps a few chance matches from passing for text.
    return std::count(pixels, pixels + image.width() * image.height(), color) > 500;
  };
  // A view that was given no model counts as switched off.
  EXPECT_TRUE(showsColor(Style::hint) && !showsColor(Style::normal) && !showsColor(Style::weak));
  view.setViewModel({.trackersCount = 34, .adsCount = 1500, .dataSaved = 2945, .enabled = true});
  EXPECT_TRUE(!showsColor(Style::hint) && showsColor(Style::normal) && showsColor(Style::weak));
  // The first tile shows the advertisements: 1500 is shortened to "1.5 K", which is five
  // characters long.
  EXPECT_EQ(view.childAt(48, 36)->accessibleName().left(5), "1.5 K");
}

TEST_F(AppCoreViews, ALongTextShrinksBeforeItIsCutOff) {
  const auto fit = [](const QString& text, int lineLimit) {
    // The frame is 80 by 56, and the font may shrink to 0.6 of its size, here from 10 to 6 pixels.
    return FittedText::fit(text, platform::systemFont(10), {{80, 56}, lineLimit, 0.6});
  };
  EXPECT_THAT(fit("Advertisements blocked", 3).lines, ElementsAre("Advertisements", "blocked"));
  EXPECT_EQ(fit("Advertisements blocked", 3).font.pixelSize(), 10);
  EXPECT_THAT(fit("Ads\nblocked", 3).lines, ElementsAre("Ads", "blocked"));
  // With a single line allowed, the line break becomes a space instead of costing the second word.
  EXPECT_THAT(fit("Ads\nblocked", 1).lines, ElementsAre("Ads blocked"));

  const FittedText shrunk = fit("Advertisements blocked", 1);
  EXPECT_THAT(shrunk.lines, ElementsAre("Advertisements blocked"));
  EXPECT_LT(shrunk.font.pixelSize(), 10);

  const FittedText cut = fit(QString("many words ").repeated(20), 3);
  // Even at the smallest font, 10 * 0.6 = 6, the text is too long, so it is cut to the line limit
  // and marked with an ellipsis.
  EXPECT_EQ(cut.font.pixelSize(), 6);
  // An assertion that ends the test, because last() must not be called on an empty list.
  ASSERT_EQ(cut.lines.size(), 3);
  EXPECT_TRUE(cut.lines.last().endsWith(u'…'));
}

}  // namespace
}  // namespace tavoro::app_core
