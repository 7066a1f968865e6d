/*
 * Builds a checkable button that lays out a given label, a stretch and a checkmark in a row. The
 * button's own checked state is the source of truth, and its `toggled` signal passes each change
 * to the checkmark.
 */
#include "theme/widgets/checklist_toggle_style.h"

#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/context_color.h"
#include "theme/metrics.h"
#include "theme/widgets/accessory.h"
#include "theme/widgets/styled_button.h"

namespace tavoro::theme {
namespace {

class ChecklistRow final : public QAbstractButton {
 public:
  ChecklistRow(std::unique_ptr<QWidget> label, bool isOn) {
    setCheckable(true);
    setChecked(isOn);
    // Read before the label is moved into the row. A label that is not a `QLabel` supplies its
    // accessible name instead; null is not allowed.
    const auto* text = qobject_cast<const QLabel*>(label.get());
    setAccessibleName(text != nullptr ? text->text() : label->accessibleName());
    // Clicks on the label fall through to the button, which would otherwise not toggle there.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    QBoxLayout& row = platform::makeStack(*this, Qt::Horizontal, themeSpacing8);
    platform::append(row, std::move(label));
    row.addStretch();
    Accessory& checkmark =
        platform::append(row, std::make_unique<Accessory>(Accessory::checkmarkStyle(isOn)));
    // The checkmark is also the connection's context, so the connection ends with it and the
    // captured reference cannot outlive it.
    connect(this, &QAbstractButton::toggled, &checkmark, [&checkmark](bool isActive) {
      checkmark.setAccessoryStyle(Accessory::checkmarkStyle(isActive));
    });
    platform::followDisplaySettings(*this, "row");
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), platform::toQColor(color(AppTheme::Context::background)));
    paintFocusRing(painter, *this, 0);
  }
};

}  // namespace

std::unique_ptr<QAbstractButton> ChecklistToggleStyle::makeBody(std::unique_ptr<QWidget> label,
                                                                bool isOn) const {
  return std::make_unique<ChecklistRow>(std::move(label), isOn);
}

}  // namespace tavoro::theme
