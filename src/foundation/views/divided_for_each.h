#pragma once

#include <memory>
#include <ranges>

#include "platform/ui/view.h"

namespace tavoro::foundation {

/// A list of views with dividers between them.
class DividedForEach : public QWidget {
 public:
  /// `content` makes the view, a `std::unique_ptr` to a widget, for one element of `data`.
  template <std::ranges::sized_range Data, class Content>
  DividedForEach(const Data& data, bool showDividerUnderLastElement, Content content)
      : rows_(platform::makeStack(*this, Qt::Vertical, 0)) {
    auto remaining = std::ranges::size(data);
    for (const auto& element : data) addRow(content(element), --remaining > 0 || showDividerUnderLastElement);
  }

 private:
  void addRow(std::unique_ptr<QWidget> content, bool showDivider);

  QBoxLayout& rows_;
};

}  // namespace tavoro::foundation
