#include "transport/curl/call.h"

#include <utility>

#include "transport/url_error.h"

namespace tavoro::transport::curl {

using platform::DependencyScope;

Call::Call(std::shared_ptr<TransferLoop> loop, Order order, Completion completion)
    : queue_(loop->queue()),
      loop_(std::move(loop)),
      order_(std::move(order)),
      completion_(std::move(completion)) {
  if (!order_.progress) return;
  order_.progress = [this, report = std::move(order_.progress)](Progress progress) {
    const DependencyScope scope(dependencies_);
    report(progress);
  };
}

void Call::start() {
  queue_.async([self = shared_from_this()] { self->send(); });
}

void Call::cancel() {
  isCancelled_ = true;
  queue_.async([self = shared_from_this()] {
    if (self->attempt_) {
      std::shared_ptr(self->loop_)->abort(self->attempt_->transfer());
    } else if (self->cancelRetry_) {
      self->cancelRetry_();
      self->send();
    }
  });
}

void Call::send() {
  cancelRetry_ = nullptr;
  if (!completion_) return;
  if (isCancelled_) return finish(failure(URLError::cancelled));
  try {
    attempt_.emplace(order_);
  } catch (...) {
    return finish(failure(Error::current()));
  }
  std::shared_ptr(loop_)->run(attempt_->transfer(),
                              [self = shared_from_this()](CURLcode result) { self->attemptEnded(result); });
}

void Call::attemptEnded(CURLcode result) {
  Result<HTTPURLResponse> outcome = attempt_->outcome(result);
  const TavoroRetryPolicy policy{order_.request.retryPolicy()};
  const auto delay = outcome ? policy.delayAfter(*outcome, originalRequest().method, retries_)
                             : policy.delayAfter(outcome.error(), retries_);
  if (!delay) return finish(std::move(outcome));

  attempt_.reset();
  ++retries_;
  const DependencyScope scope(dependencies_);
  cancelRetry_ = platform::dependency<platform::ContinuousClockKey>()->schedule(
      *delay, [self = shared_from_this()] { self->start(); });
}

// Whoever keeps the task keeps only its request and response.
void Call::finish(Result<HTTPURLResponse> outcome) {
  SessionAnswer answer{shared_from_this()};
  std::unique_ptr<DownloadFile> file;
  if (outcome) {
    response_ = std::move(*outcome);
    isAnswered_ = true;
    answer.body = attempt_->takeBody();
    file = attempt_->takeFile();
  } else {
    answer.body = std::unexpected(SessionResponseError{
        .kind = SessionResponseError::Kind::networkingEngineError, .cause = outcome.error()});
  }
  attempt_.reset();
  loop_.reset();
  order_.cookies.reset();
  order_.upload.reset();
  order_.progress = nullptr;

  const DependencyScope scope(dependencies_);
  std::exchange(completion_, nullptr)(std::move(answer), std::move(file));
}

}  // namespace tavoro::transport::curl
