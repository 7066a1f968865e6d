#include "foundation/views/divided_for_each.h"

#include <QPainter>

#include "platform/ui/drawing.h"

namespace tavoro::foundation {
namespace {

class Divider final : public QWidget {
 public:
  Divider() {
    setObjectName("divider");
    setFixedHeight(1);
    // Otherwise the whole list would be no wider than its narrowest row of a fixed size.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    platform::followDisplaySettings(*this, "divider");
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter(this).fillRect(rect(), platform::toQColor({0x000000, 0.12, 0xFFFFFF, 0.14}));
  }
};

}  // namespace

void DividedForEach::addRow(std::unique_ptr<QWidget> content, bool showDivider) {
  platform::append(rows_, std::move(content));
  if (showDivider) platform::append(rows_, std::make_unique<Divider>());
}

}  // namespace tavoro::foundation
