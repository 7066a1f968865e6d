#pragma once

#include <atomic>
#include <memory>

#include "foundation/completion_block_executor.h"
#include "telemetry/observability_aggregator.h"
#include "telemetry/observability_service.h"
#include "telemetry/observability_timer.h"
#include "transport/request_performing.h"

namespace tavoro::telemetry {

/// Merges the events and, from the first report on, posts them at every tick. A batch that fails is dropped,
/// and so are the events that it holds when it goes. Own it through a `shared_ptr`.
class ObservabilityServiceImpl final : public ObservabilityService,
                                       public std::enable_shared_from_this<ObservabilityServiceImpl> {
 public:
  /// `completion`, which may be empty, hears how the batch of each tick fared.
  explicit ObservabilityServiceImpl(
      std::shared_ptr<transport::RequestPerforming> requestPerformer,
      transport::JSONCompletion completion = {},
      std::shared_ptr<ObservabilityTimer> timer = std::make_shared<ObservabilityTimer>(),
      std::shared_ptr<ObservabilityAggregator> aggregator = std::make_shared<ObservabilityAggregator>(),
      foundation::CompletionBlockExecutor reportingQueue = foundation::CompletionBlockExecutor::asyncExecutor(
          platform::DispatchQueue("tavoro.core.observability")));

  void report(const ObservabilityEvent& event) override;

  /// Posts what there is now. When that is nothing, `completion` is not called.
  void flush(transport::JSONCompletion completion);

 private:
  void post(const transport::JSONCompletion& completion);

  const std::shared_ptr<transport::RequestPerforming> requestPerformer_;
  const transport::JSONCompletion completion_;
  const std::shared_ptr<ObservabilityTimer> timer_;
  const std::shared_ptr<ObservabilityAggregator> aggregator_;
  const foundation::CompletionBlockExecutor reportingQueue_;
  std::atomic<bool> isTimerRunning_ = false;
};

}  // namespace tavoro::telemetry
