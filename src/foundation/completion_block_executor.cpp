/*
 * Wraps a function that decides when and on which thread a completion runs, with ready-made ones
 * for a dispatch queue and for the calling thread.
 */
#include "foundation/completion_block_executor.h"

namespace tavoro::foundation {

using platform::DispatchQueue;

CompletionBlockExecutor::CompletionBlockExecutor(ExecutionContext executionContext)
    : executionContext_(std::make_shared<const ExecutionContext>(std::move(executionContext))) {}

CompletionBlockExecutor CompletionBlockExecutor::asyncExecutor(DispatchQueue dispatchQueue) {
  return CompletionBlockExecutor([queue = std::move(dispatchQueue)](Delay delay, Block block) {
    // Any delay that is set, even zero, goes through asyncAfter.
    if (delay) return queue.asyncAfter(*delay, std::move(block));
    queue.async(std::move(block));
  });
}

CompletionBlockExecutor CompletionBlockExecutor::asyncMainExecutor() {
  return asyncExecutor(DispatchQueue::main());
}

CompletionBlockExecutor CompletionBlockExecutor::immediateExecutor() {
  // The block has finished when execute returns, so a caller must not hold a lock that the block
  // takes.
  return CompletionBlockExecutor([](Delay, Block block) { block(); });
}

}  // namespace tavoro::foundation
