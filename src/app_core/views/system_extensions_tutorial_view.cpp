#include "app_core/views/system_extensions_tutorial_view.h"

#include <algorithm>

#include "app_core/clients/link_opener.h"
#include "app_core/views/link_button_style.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "strings/localizable.h"
#include "theme/context_color.h"
#include "theme/widgets/images.h"
#include "theme/widgets/modifiers.h"
#include "theme/widgets/theme_button_style.h"

namespace tavoro::app_core {
namespace {

using namespace theme;
using namespace theme::AppTheme;
using platform::append;
using platform::makeStack;
using Model = SystemExtensionsTutorialModel;
using View = std::unique_ptr<QWidget>;

constexpr platform::Size contentSize{864, 574};
constexpr int sectionWidth = 542;
constexpr std::string_view systemSettingsLink =
    "x-apple.systempreferences:com.apple.ExtensionsPreferences"
    "?extensionPointIdentifier=com.apple.system_extension.network_extension.extension-point";

std::unique_ptr<QLabel> text(const std::string& verbatim, Typography typography,
                             Style style = Style::normal) {
  auto label = platform::verbatimLabel(QString::fromStdString(verbatim));
  font(*label, typography);
  styled(*label, style);
  return label;
}

View centredParagraph(std::unique_ptr<QLabel> label) {
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

/// Spans between double asterisks become bold, and everything else stays as it is.
QString boldSpansAsHTML(const QString& markdown) {
  const QStringList spans = markdown.toHtmlEscaped().replace('\n', "<br>").split("**");
  QString html = spans.front();
  for (qsizetype i = 1; i < spans.size(); i += 2)
    html += i + 1 < spans.size() ? "<b>" + spans[i] + "</b>" + spans[i + 1] : "**" + spans[i];
  return html;
}

View featureRow(Model::Feature feature) {
  auto view = std::make_unique<QWidget>();
  QBoxLayout& row = makeStack(*view, Qt::Horizontal, themeSpacing8);
  platform::setPadding(row, themeSpacing8);
  append(row, text(Model::name(feature), {Typography::body, true}));
  auto& icon = append(row, IconProvider.declarativeImage(&TavoroIconSet::infoCircleFilled));
  frame(icon, IconSize::square(themeSpacing16));
  styled(icon, Style::weak);
  background(*view, Style::transparent);
  linkPointer(*view);
  clipRectangle(*view, CornerRadius::radius8);
  platform::setHelp(*view, QString::fromStdString(Model::tooltip(feature)));
  return view;
}

View header(const Model& model) {
  auto view = std::make_unique<QWidget>();
  QBoxLayout& column = makeStack(*view, Qt::Vertical, themeSpacing16);

  QBoxLayout& titles = makeStack(append(column, std::make_unique<QWidget>()), Qt::Vertical, themeSpacing8);
  append(titles, centredParagraph(text(model.title(), {Typography::title1, true})));
  append(titles, centredParagraph(text(model.subtitle(), {Typography::body}, Style::weak)));

  if (model.features().empty()) return view;
  QBoxLayout& features = makeStack(append(column, std::make_unique<QWidget>(), Qt::AlignHCenter),
                                   Qt::Horizontal, themeSpacing16);
  for (const Model::Feature feature : model.features()) append(features, featureRow(feature));
  return view;
}

View stepRow(int number, const std::string& step) {
  auto view = std::make_unique<QWidget>();
  QBoxLayout& row = makeStack(*view, Qt::Horizontal, themeSpacing16);

  QBoxLayout& badgeBox = makeStack(append(row, std::make_unique<QWidget>()), Qt::Horizontal, 0);
  platform::setPadding(badgeBox, {themeSpacing8, themeSpacing4, themeSpacing8, themeSpacing4});
  QLabel& badge = append(badgeBox, text(std::to_string(number), {Typography::headline, true}));
  badge.setAlignment(Qt::AlignCenter);
  frame(badge, IconSize::square(themeSpacing32));
  themeBorder(badge, {.style = Style::weak, .cornerRadius = CornerRadius::radius32});

  QLabel& instruction = append(row, text({}, {Typography::body}));
  instruction.setTextFormat(Qt::RichText);
  instruction.setText(boldSpansAsHTML(QString::fromStdString(step)));
  instruction.setWordWrap(true);
  row.setStretchFactor(&instruction, 1);
  return view;
}

View stepsBox(const Model& model) {
  auto view = std::make_unique<QWidget>();
  QBoxLayout& column = makeStack(*view, Qt::Vertical, themeSpacing8);
  platform::setPadding(column, {themeSpacing32, themeSpacing24, themeSpacing32, themeSpacing32});
  append(column, text(Localizable::sysexTutorialHowToEnable(), {Typography::callout}, Style::weak));
  for (int number = 0; const std::string& step : model.steps()) append(column, stepRow(++number, step));
  themeBorder(*view, {.style = Style::weak, .cornerRadius = CornerRadius::radius16});
  return view;
}

View buttons(const Model& model, const LinkOpener& linkOpener) {
  auto view = std::make_unique<QWidget>();
  QBoxLayout& column = makeStack(*view, Qt::Vertical, themeSpacing16);
  const auto addButton = [&](const std::string& label, auto style, auto link) {
    auto& button = append(column, std::make_unique<StyledButton>(QString::fromStdString(label), style),
                          Qt::AlignHCenter);
    QObject::connect(&button, &QAbstractButton::clicked, [linkOpener, link] { linkOpener.open(link); });
  };
  addButton(model.primaryButtonLabel(),
            ThemeButtonStyle{ThemeButtonStyle::Padding::medium, ThemeButtonStyle::Style::primary},
            systemSettingsLink);
  addButton(model.secondaryButtonLabel(), LinkButtonStyle{}, model.helpLink());
  return view;
}

}  // namespace

SystemExtensionsTutorialView::SystemExtensionsTutorialView(bool isSequoiaOrNewer,
                                                           SystemExtensionTourAlert::Origin origin)
    : model_{isSequoiaOrNewer, std::move(origin)} {
  QBoxLayout& column = makeStack(*this, Qt::Vertical, themeSpacing32);
  const double sideMargin = (contentSize.width - sectionWidth) / 2;
  platform::setPadding(column, {sideMargin, 0, sideMargin, 0});
  column.addStretch(1);
  append(column, header(model_));
  append(column, stepsBox(model_));
  append(column, buttons(model_, platform::dependency<LinkOpener>()));
  column.addStretch(1);
  fitContent();
  // Once the texts have taken the new settings too.
  platform::followDisplaySettings(*this, "tutorial", [this] {
    QMetaObject::invokeMethod(this, &SystemExtensionsTutorialView::fitContent, Qt::QueuedConnection);
  });
}

void SystemExtensionsTutorialView::fitContent() {
  // Larger text than the frame was made for lengthens it rather than cut lines off. The sizes that the
  // layouts hold of their nested views would otherwise be renewed only later.
  for (QWidget* nested : findChildren<QWidget*>()) nested->updateGeometry();
  const double needed = layout()->totalHeightForWidth(platform::wholePoints(contentSize.width));
  theme::frame(*this, platform::Size{contentSize.width, std::max(contentSize.height, needed)});
}

void SystemExtensionsTutorialView::paintEvent(QPaintEvent* /*event*/) {
  QPainter(this).fillRect(rect(), platform::toQColor(color(Context::background, Style::weak)));
}

}  // namespace tavoro::app_core
