/*
 * Merges telemetry events in an aggregator and sends them as one JSON batch per tick of a timer.
 * The first report() starts the timer; a tick calls flush(), which queues post() on the reporting
 * queue, and post() empties the aggregator and hands the batch to the request performer.
 */
#include "telemetry/observability_service_impl.h"

#include "platform/coding/coding.h"
#include "transport/request.h"

namespace tavoro::telemetry {
namespace {

using transport::JSONCompletion;
using transport::Request;

struct ObservabilityEndpoint : Request {
  ObservabilityEndpoint()
      : Request{.path = "/data/v1/metrics",
                .method = transport::HTTPMethod::post,
                .isAuth = false,
                .retryPolicy = transport::RetryMode::background} {}
};

}  // namespace

ObservabilityServiceImpl::ObservabilityServiceImpl(
    std::shared_ptr<transport::RequestPerforming> requestPerformer, JSONCompletion completion,
    std::shared_ptr<ObservabilityTimer> timer, std::shared_ptr<ObservabilityAggregator> aggregator,
    foundation::CompletionBlockExecutor reportingQueue)
    : requestPerformer_(std::move(requestPerformer)),
      completion_(std::move(completion)),
      timer_(std::move(timer)),
      aggregator_(std::move(aggregator)),
      reportingQueue_(std::move(reportingQueue)) {}

void ObservabilityServiceImpl::report(const ObservabilityEvent& event) {
  aggregator_->aggregate(event);
  // Concurrent first reports all reach this line, but exchange() shows false to just one of them,
  // so the ticker is set and the timer started once.
  if (isTimerRunning_.exchange(true)) return;
  // The service owns the timer and the timer keeps this callback, so a strong pointer here would
  // form a cycle that keeps both alive.
  timer_->setTicker([service = weak_from_this()] {
    if (const auto self = service.lock()) self->flush(self->completion_);
  });
  timer_->start();
}

void ObservabilityServiceImpl::flush(JSONCompletion completion) {
  if (aggregator_->isEmpty()) return;
  reportingQueue_.execute([service = weak_from_this(), completion = std::move(completion)] {
    if (const auto self = service.lock()) self->post(completion);
  });
}

void ObservabilityServiceImpl::post(const JSONCompletion& completion) {
  // The batch is taken before the performer is checked, so with a null performer the events are
  // discarded at each tick instead of piling up.
  const Metrics batch{aggregator_->clear()};
  // A flush that was queued earlier may have taken everything.
  if (batch.metrics.empty() || !requestPerformer_) return;
  requestPerformer_->performRequest(ObservabilityEndpoint(), platform::JSONEncoder().encodeValue(batch),
                                    {{"x-msg-priority", 6}}, nullptr, completion);
}

}  // namespace tavoro::telemetry
