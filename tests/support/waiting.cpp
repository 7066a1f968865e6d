/*
 * Waits by running the main queue until a condition holds; an empty block posted there makes it
 * ask again.
 */
#include "support/waiting.h"

#include <stdexcept>

#include "platform/runtime/dispatch_queue.h"
#include "platform/runtime/main_queue.h"

namespace tavoro::test {

void waitUntil(const std::function<bool()>& condition) {
  if (!platform::runMainQueueUntil(condition, patience))
    throw std::runtime_error("The awaited event never came");
}

void wakeWaiter() {
  platform::DispatchQueue::main().async([] {});
}

}  // namespace tavoro::test
