/*
 * Drains the main queue from Qt's event loop whenever the queue's descriptor becomes readable.
 */
#include "platform/ui/main_queue_bridge.h"

#include "platform/runtime/main_queue.h"

namespace tavoro::platform {

MainQueueBridge::MainQueueBridge() : notifier_(mainQueueDescriptor(), QSocketNotifier::Read) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, &drainMainQueue);
}

}  // namespace tavoro::platform
