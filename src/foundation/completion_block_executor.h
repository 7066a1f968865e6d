#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/runtime/dispatch_queue.h"

namespace tavoro::foundation {

/// Lets a caller choose where its completions run. Copies share one function; safe from any thread.
class CompletionBlockExecutor {
 public:
  using Block = platform::DispatchQueue::Work;
  using Delay = std::optional<platform::Duration>;
  using ExecutionContext = std::function<void(Delay, Block)>;

  explicit CompletionBlockExecutor(ExecutionContext executionContext);

  /// Runs blocks on the queue, never inside `execute`.
  static CompletionBlockExecutor asyncExecutor(platform::DispatchQueue dispatchQueue);
  static CompletionBlockExecutor asyncMainExecutor();

  /// Runs blocks inside `execute`, whatever the delay.
  static CompletionBlockExecutor immediateExecutor();

  void execute(Delay after, Block completionBlock) const {
    (*executionContext_)(after, std::move(completionBlock));
  }
  void execute(Block completionBlock) const { execute(std::nullopt, std::move(completionBlock)); }

 private:
  std::shared_ptr<const ExecutionContext> executionContext_;
};

}  // namespace tavoro::foundation
