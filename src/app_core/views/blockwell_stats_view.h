#pragma once

#include <QWidget>
#include <array>

#include "app_core/statistics/blockwell_model.h"

namespace tavoro::app_core {

/// One statistic: its value above its caption, with its help as the tooltip.
class StatsView : public QWidget {
 public:
  StatsView();

  const StatModel& model() const { return model_; }
  void setModel(StatModel model);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StatModel model_;
};

/// Ads blocked, trackers stopped and data saved, side by side.
class BlockwellStatsView : public QWidget {
 public:
  explicit BlockwellStatsView(const BlockwellModel& viewModel = {});

  const BlockwellModel& viewModel() const { return viewModel_; }
  void setViewModel(const BlockwellModel& viewModel);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BlockwellModel viewModel_;
  std::array<StatsView*, 3> tiles_{};
};

}  // namespace tavoro::app_core
