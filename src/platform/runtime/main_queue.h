#pragma once

#include <functional>

#include "platform/runtime/time.h"

// `DispatchQueue::main()` runs only while the main thread is inside one of these calls.
namespace tavoro::platform {

bool isMainThread();

/// Hands the main thread to the main queue until `stopMainQueue()`.
void runMainQueue();

/// Makes `runMainQueue()` return. Safe from any thread.
void stopMainQueue();

/// Runs the main queue until `isDone` holds or `limit` has passed, and says whether it held. `isDone` is
/// asked at the start and after work has run there.
bool runMainQueueUntil(const std::function<bool()>& isDone, Duration limit);

/// Runs the work that is waiting and returns: for a program with an event loop of its own.
void drainMainQueue();

/// What such a program waits on: readable from when work or a task's next step is queued until it is drained.
/// It stays open for the life of the process.
int mainQueueDescriptor();

}  // namespace tavoro::platform
