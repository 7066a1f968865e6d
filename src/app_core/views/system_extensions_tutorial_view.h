#pragma once

#include <QWidget>

#include "app_core/views/system_extensions_tutorial_model.h"

namespace tavoro::app_core {

/// Guides the user through allowing the system extensions, in a frame of 864 × 574 points that only a text
/// too large for it lengthens. Its buttons use the `LinkOpener` that was in force when it was made.
class SystemExtensionsTutorialView : public QWidget {
 public:
  using Model = SystemExtensionsTutorialModel;

  SystemExtensionsTutorialView(bool isSequoiaOrNewer, SystemExtensionTourAlert::Origin origin);

  const Model& model() const { return model_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fitContent();

  const Model model_;
};

}  // namespace tavoro::app_core
