#pragma once

#include <QAbstractButton>
#include <memory>

namespace tavoro::theme {

struct ChecklistToggleStyle {
  /// A checkable row: `label`, and at its far end a checkmark that shows the state. A click anywhere flips
  /// it.
  std::unique_ptr<QAbstractButton> makeBody(std::unique_ptr<QWidget> label, bool isOn) const;
};

}  // namespace tavoro::theme
