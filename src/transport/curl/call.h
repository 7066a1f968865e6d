#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/runtime/clock.h"
#include "transport/curl/attempt.h"
#include "transport/curl/transfer_loop.h"
#include "transport/data_task.h"

namespace tavoro::transport::curl {

/// Sends an order until the retry policy has had enough. It keeps itself and its loop alive until it has
/// ended.
class Call final : public DataTask, public std::enable_shared_from_this<Call> {
 public:
  /// The file is there for a download that was answered.
  using Completion = std::move_only_function<void(SessionAnswer answer, std::unique_ptr<DownloadFile> file)>;

  Call(std::shared_ptr<TransferLoop> loop, Order order, Completion completion);

  /// Once, from any thread.
  void start();

  const URLRequest& originalRequest() const override { return order_.request.request(); }
  const HTTPURLResponse* response() const override { return isAnswered_ ? &response_ : nullptr; }
  void cancel() override;

 private:
  void send();
  void attemptEnded(CURLcode result);
  void finish(Result<HTTPURLResponse> outcome);

  const platform::DispatchQueue queue_;
  const platform::DependencyValues dependencies_ = platform::DependencyValues::current();
  std::atomic<bool> isCancelled_ = false;
  std::atomic<bool> isAnswered_ = false;

  // Only on the queue.
  std::shared_ptr<TransferLoop> loop_;
  Order order_;
  Completion completion_;
  std::optional<Attempt> attempt_;
  int retries_ = 0;
  platform::Clock::CancelAlarm cancelRetry_;
  HTTPURLResponse response_;
};

}  // namespace tavoro::transport::curl
