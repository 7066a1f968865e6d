/*
 * Checks helpers that views build on: geometry, observation of stored defaults, styled text,
 * dividers, change handlers and the link between the main queue and Qt's event loop. The tests of
 * callbacks record what each call received and compare the whole sequence at the end, so a
 * missing, extra or misplaced call fails alike. Two of them keep the observing object in an inner
 * block and change the value once more after it, to show that nothing is called once that object
 * is gone.
 */
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include "foundation/views/colors.h"
#include "foundation/views/divided_for_each.h"
#include "foundation/views/geometry.h"
#include "foundation/views/map_coordinate.h"
#include "foundation/views/styled_text.h"
#include "foundation/views/user_defaults_observation_center.h"
#include "foundation/views/view_helpers.h"
#include "platform/runtime/task.h"
#include "platform/ui/main_queue_bridge.h"
#include "support/temporary_folder.h"
#include "support/waiting.h"
#include "views/view_test.h"

namespace tavoro::foundation {
namespace {

using platform::AttributedString;
using platform::Size;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;
using FoundationViews = test::ViewTest;

TEST(ViewGeometry, AFittedSizeLiesWithinItsBounds) {
  // The size is scaled by the smaller of the two ratios and is not enlarged: for 200 by 100 in 100
  // by 100 that is min(0.5, 1), which gives 100 by 50. A size that already fits stays as it is,
  // and a height of zero must not spoil the result by a division.
  EXPECT_EQ(fitting({200, 100}, {100, 100}), (Size{100, 50}));
  EXPECT_EQ(fitting({100, 200}, {100, 100}), (Size{50, 100}));
  EXPECT_EQ(fitting({50, 50}, {100, 100}), (Size{50, 50}));
  EXPECT_EQ(fitting({100, 100}, {10, 50}), (Size{10, 10}));
  EXPECT_EQ(fitting({200, 0}, {100, 100}), (Size{100, 0}));
}

TEST(ViewGeometry, CoordinatesAreComparedLooselyAndProjectedOnTheMap) {
  // Differences below about 0.00001 degrees count as equal; that value itself already counts as
  // different.
  EXPECT_EQ((MapCoordinate{47, 8}), (MapCoordinate{47.000009, 8}));
  EXPECT_NE((MapCoordinate{47, 8}), (MapCoordinate{47.00001, 8}));
  const auto project = [](MapCoordinate from) {
    return NaturalEarthProjection::projection(from, {1000, 500});
  };
  // The origin is the middle of the map, so longitude 180 on the equator lies half the width, 500,
  // to the right. At the pole the same longitude is drawn at 275, because the parallels get
  // shorter towards it, and south has negative values.
  EXPECT_THAT(project({0, 180}), FieldsAre(DoubleNear(500, 0.01), 0));
  EXPECT_THAT(project({-90, -180}), FieldsAre(DoubleNear(-275, 1), DoubleNear(-250, 0.01)));
  // The byte above the three colour bytes, 0xAB, is ignored; the opacity comes from the second
  // argument.
  EXPECT_EQ(hexColor(0xAB'FF8000, 0.5), (platform::Color{1, 128 / 255.0, 0, 0.5}));
}

TEST(UserDefaultsObservation, ObserversHearOfChangesUntilTheyAreRemoved) {
  const test::TemporaryFolder folder;
  const platform::UserDefaults defaults(folder / "defaults.plist");
  defaults.set("count", 0);
  std::vector<std::pair<char, std::optional<int>>> heard;
  {
    UserDefaultsObservationCenter center(defaults);
    const auto staying = std::make_shared<char>('s');
    const auto leaving = std::make_shared<char>('l');
    // Nothing else holds this observer, so it is not kept alive beyond its registration. The
    // expected list has it hear the first change and none of the later ones.
    center.addObserver<int>(std::make_shared<char>('g'), "count",
                            [&](auto value) { heard.emplace_back('g', value); });
    // Removes its own observer in the middle of a notification and then goes on using its
    // captures, so the centre must keep a handler intact until it returns.
    center.addObserver<int>(leaving, "count", [&](auto value) {
      center.removeObserver(leaving.get());
      heard.emplace_back('l', value);
    });
    // A second handler of the same observer, registered after the one that removes it: it must be
    // skipped even in the round that is already under way.
    center.addObserver<int>(leaving, "count", [](auto) { ADD_FAILURE() << "called after its removal"; });
    center.addObserver<int>(staying, "count", [&](auto value) { heard.emplace_back('s', value); });
    defaults.set("count", 1);
    // A value of the wrong type and a removed value both arrive as nothing, which accounts for the
    // two empty entries of the staying observer.
    defaults.set("count", "no number");
    defaults.set("count", 2);
    defaults.removeObject("count");
  }
  // The centre is gone by now, so this change must leave no trace in the list.
  defaults.set("count", 3);
  using testing::Pair;
  EXPECT_THAT(heard, ElementsAre(Pair('g', 1), Pair('l', 1), Pair('s', 1), Pair('s', std::nullopt),
                                 Pair('s', 2), Pair('s', std::nullopt)));
}

TEST(UserDefaultsObservation, AValueThatItsTypeCannotHoldArrivesAsNothing) {
  const test::TemporaryFolder folder;
  const platform::UserDefaults defaults(folder / "defaults.plist");
  UserDefaultsObservationCenter center(defaults);
  const auto observer = std::make_shared<char>();
  std::vector<std::optional<int>> counts;
  center.addObserver<int>(observer, "count", [&](auto value) { counts.push_back(value); });
  // Too large for an integer, one beyond 32 bits that would be truncated to 1, a fraction, and a
  // boolean: none may be converted silently.
  for (const nlohmann::json& value : nlohmann::json::array({1e300, 0x1'0000'0001, 1.5, true}))
    defaults.set("count", value);
  // The size is checked too, because Each also accepts an empty list.
  EXPECT_THAT(counts, testing::AllOf(testing::SizeIs(4), testing::Each(std::nullopt)));

  std::optional<platform::Data> bytes;
  std::optional<platform::Date> date;
  // Two observations of one key with different types. Each change reaches both, and the one whose
  // type does not fit is reset to nothing.
  center.addObserver<platform::Data>(observer, "value", [&](auto value) { bytes = value; });
  center.addObserver<platform::Date>(observer, "value", [&](auto value) { date = value; });
  defaults.setData("value", {1, 2});
  EXPECT_TRUE(bytes == platform::Data({1, 2}) && !date);
  // A number is read as a date in seconds, so 60 is one minute, while the bytes from before must
  // be cleared.
  defaults.set("value", 60);
  EXPECT_TRUE(!bytes && date == platform::Date(std::chrono::minutes(1)));
}

TEST_F(FoundationViews, StyledTextIsBoldOnlyAtFirstOccurrencesAndIsNeverMarkup) {
  // "ab" is first found at 1 and "ba" at 2, which together make characters 1 to 3 bold. The second
  // "ab", at 3, adds nothing, "AB" does not match because case counts, and the empty string is
  // ignored.
  const AttributedString first =
      attributedString("xabab", 12, hexColor(0), {"ab", "AB", "ba", ""}, Qt::AlignRight);
  const std::vector texts{first, AttributedString("<b>c</b>")};
  QTextDocument document;
  joined(texts, AttributedString("\n"))->writeTo(document);
  EXPECT_EQ(document.toPlainText(), "xabab\n<b>c</b>");
  EXPECT_EQ(document.firstBlock().blockFormat().alignment(), Qt::AlignRight);
  // The alignment belongs to the first text and must not spread to the paragraph after it.
  EXPECT_NE(document.lastBlock().blockFormat().alignment(), Qt::AlignRight);
  std::vector<std::pair<int, int>> bold;
  for (const auto& range : document.firstBlock().textFormats()) {
    if (range.format.font().bold()) bold.emplace_back(range.start, range.length);
  }
  EXPECT_THAT(bold, ElementsAre(std::pair(1, 3)));
  // Joining no texts gives nothing, rather than a lone separator.
  EXPECT_FALSE(joined(std::vector<AttributedString>(), first));
}

TEST_F(FoundationViews, DividersLieBetweenTheRowsAndOptionallyUnderTheLast) {
  const auto dividers = [](const QStringList& data, bool underLast) {
    return DividedForEach(data, underLast, platform::verbatimLabel).findChildren<QWidget*>("divider").size();
  };
  EXPECT_EQ(dividers({"a", "b", "c"}, false), 2);
  EXPECT_EQ(dividers({"a", "b", "c"}, true), 3);
  // Without rows there is no last one, so the option adds no divider either.
  EXPECT_EQ(dividers({}, true), 0);

  const auto narrowRow = [](int width) {
    auto row = std::make_unique<QWidget>();
    row->setFixedSize(width, 20);
    return row;
  };
  QWidget window;
  platform::append(platform::makeStack(window, Qt::Vertical, 0),
                   std::make_unique<DividedForEach>(std::vector{30, 50}, false, narrowRow));
  // Two rows of 20 and a divider of 1 make up the height of 41.
  window.resize(200, 41);
  test::show(window);
  // The divider takes the whole width of the window, not that of the wider row, 50.
  EXPECT_EQ(window.findChild<QWidget*>("divider")->width(), 200);
}

TEST_F(FoundationViews, OnChangeFiresOnlyForTheTargetAndOnlyWhileTheViewLives) {
  QProperty<int> value(2);
  std::vector<int> seen;
  {
    QWidget view;
    // Each handler fires when the value becomes its target: this one records the old value, the
    // next one the negated new value. The property already holds 2 here, which must not count as a
    // change.
    onChange(view, value, 2, [&](int old, int) { seen.push_back(old); });
    onChange(view, value, 1, [&](int now) { seen.push_back(-now); });
    // 1 records -1, 3 matches no target, 2 records the old value 3, the repeated 2 is no change,
    // and 0 matches nothing.
    for (const int next : {1, 3, 2, 2, 0}) value = next;
  }
  value = 2;
  EXPECT_THAT(seen, ElementsAre(-1, 3));
}

TEST_F(FoundationViews, ADismissibleViewSwallowsClicksAndASizeIsSavedOnce) {
  struct Window : QWidget {
    // Qt passes a press that a child ignores on to its parent, so the count shows which clicks
    // were not swallowed.
    void mousePressEvent(QMouseEvent* /*event*/) override { ++clicks; }
    int clicks = 0;
  } window;
  QBoxLayout& row = platform::makeStack(window, Qt::Horizontal, 0);
  // With a false condition the modifier is not applied, and the label lets clicks through like an
  // ordinary one.
  QWidget& plain = platform::append(row, if_(platform::verbatimLabel("a"), false, keyboardDismissible));
  QWidget& dismissible =
      platform::append(row, foundation::apply(platform::verbatimLabel("b"), keyboardDismissible));
  std::vector<Size> sizes;
  saveSize(window, [&](Size size) { sizes.push_back(size); });
  window.resize(200, 100);
  test::show(window);
  test::click(dismissible);
  EXPECT_EQ(window.clicks, 0);
  test::click(plain);
  EXPECT_EQ(window.clicks, 1);

  // Showing the window again at another size must not report a second time.
  window.hide();
  window.resize(300, 100);
  window.show();
  EXPECT_THAT(sizes, ElementsAre(Size{200, 100}));
}

TEST_F(FoundationViews, TheMainQueueRunsInsideQtsEventLoop) {
  using namespace std::chrono_literals;
  using platform::DispatchQueue;
  std::vector<int> steps;
  // Queued before the bridge exists, so the bridge must also deliver work that was already
  // waiting.
  DispatchQueue::main().async([&] { steps.push_back(1); });
  const platform::MainQueueBridge bridge;
  platform::spawn(DispatchQueue::main(), [&]() -> platform::Task<void> {
    co_await platform::sleep(5ms);
    steps.push_back(2);
    DispatchQueue::main().asyncAfter(5ms, [&] {
      steps.push_back(3);
      QCoreApplication::exit(0);
    });
  });
  // Ends the loop with a failure code if the steps never finish, so the test fails instead of
  // hanging.
  QTimer::singleShot(test::patience, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_THAT(steps, ElementsAre(1, 2, 3));
}

}  // namespace
}  // namespace tavoro::foundation
