/*
 * Checks how tasks, queues, timers, promises and streams behave together: which thread they run
 * on, which dependency values they see, and how cancellation and errors reach them. Work runs on
 * other threads, so recorders collect what it saw and the tests wait on them before they compare.
 */
#include <csignal>
#include <thread>

#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/error/fatal_error.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/event_loop.h"
#include "platform/runtime/main_queue.h"
#include "platform/runtime/promise.h"
#include "support/captured_issues.h"
#include "support/run_task.h"
#include "support/test_clock.h"

namespace tavoro::platform {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;

// The live value, the test value and the override of 3 all differ, so a number tells where it came
// from.
struct NumberKey {
  using Value = int;
  static int liveValue() { return 1; }
  static int testValue() { return 2; }
};

Task<int> readNumber() {
  co_return dependency<NumberKey>();
}

TEST(Runtime, OverridesFollowTasksAndQueuedWorkAndEndWithTheirScope) {
  test::Recorder<int> seen;
  {
    const auto scope = overrideDependency<NumberKey>(3);
    // The delay gives the scope time to end first, so the work sees 3 only if the override was
    // captured when it was queued.
    DispatchQueue().asyncAfter(1ms, [seen] { seen(dependency<NumberKey>()); });
    spawn([seen]() -> Task<void> {
      co_await sleep(1ms);
      seen(dependency<NumberKey>());
      seen(co_await runOn(DispatchQueue::main(), readNumber()));
    });
  }
  EXPECT_THAT(seen.waitFor(3), ElementsAre(3, 3, 3));
  EXPECT_EQ(test::run(readNumber()), 2);
}

Task<std::thread::id> currentThread() {
  co_return std::this_thread::get_id();
}

/// The threads of a task, of the timer that wakes it and of a queue that it makes.
Task<std::vector<std::thread::id>> threadsOfWhatItStarts() {
  std::vector<std::thread::id> seen{std::this_thread::get_id()};
  co_await sleep(1ms);
  seen.push_back(std::this_thread::get_id());
  auto reading = currentThread();
  seen.push_back(co_await runOn(DispatchQueue("made on a worker"), std::move(reading)));
  co_return seen;
}

TEST(Runtime, WhatAWorkerStartsStaysOnItsThread) {
  // The last worker is used because it differs from the first whenever there are several. With a
  // single worker the comparison below is skipped.
  const unsigned last = workerCount() - 1;
  const std::vector<std::thread::id> seen =
      test::run(threadsOfWhatItStarts(), DispatchQueue::worker(last, "last worker"));
  EXPECT_THAT(seen, Each(seen.front()));
  EXPECT_NE(seen.front(), test::run(currentThread()));
  if (last > 0) {
    EXPECT_NE(seen.front(), test::run(currentThread(), DispatchQueue::worker(0, "first worker")));
  }
}

TEST(Runtime, CancellationEndsASleepInAnotherActorAndTheTaskCleansUp) {
  auto clock = std::make_shared<test::TestClock>();
  const auto scope = overrideDependency<ContinuousClockKey>(clock);
  test::Recorder<bool> seen;
  const TaskHandle task = spawn([seen]() -> Task<void> {
    // Nothing here advances the test clock, so the five seconds never pass and only cancellation
    // can end the sleep.
    const Result<> slept = co_await resultOf(runOn(DispatchQueue(), sleep(5s)));
    seen(!slept && slept.error().is(CancellationError{}));
    // Cancellation does not stop the task itself: it handles the failed sleep and goes on to this
    // line.
    seen(co_await isCancelled());
  });
  // Waits until the sleep has set its alarm. An earlier cancel could arrive before there was a
  // sleep to interrupt.
  clock->waitForAlarms(1);
  task.cancel();
  test::run(task.wait());
  EXPECT_THAT(seen.values(), ElementsAre(true, true));
  // The cancelled sleep must also take its alarm back from the clock.
  clock->waitForAlarms(0);
}

TEST(Runtime, ATaskCancelledBeforeItStartsSeesThat) {
  test::Recorder<bool> seen;
  // The body runs even though the task is cancelled; otherwise the recorder would stay empty.
  spawn(DispatchQueue::main(), [seen]() -> Task<void> { seen(co_await isCancelled()); }).cancel();
  EXPECT_TRUE(seen.waitForFirst());
}

TEST(Runtime, AnErrorThatEscapesATaskIsReported) {
  const test::CapturedIssues issues;
  // The co_return makes the lambda a coroutine. Without it the exception would be thrown by the
  // call to the lambda instead of escaping from a task.
  spawn([]() -> Task<void> { co_return throw Error::posix(EPIPE, "writing"); });
  EXPECT_EQ(issues.waitForFirst(), "A task ended with an error: writing: Broken pipe");
}

TEST(Runtime, AFatalErrorStopsTheProcessAlsoWithoutAStandardError) {
  // The statement runs in a child process, so closing the standard error there leaves that of the
  // test intact.
  EXPECT_EXIT((::close(STDERR_FILENO), fatalError("unheard")), testing::KilledBySignal(SIGABRT), "");
}

TEST(Promise, TheFirstOutcomeDecides) {
  const Promise<int> promise;
  EXPECT_TRUE(promise.resume(7));
  // The return value says whether this call settled the promise. The late failure is dropped, and
  // the value stays 7.
  EXPECT_FALSE(promise.resume(failure(Error::posix(EIO))));
  EXPECT_EQ(test::run(promise.value()), 7);
}

TEST(AsyncStream, DeliversWhatFitsItsBufferAndThenTheEnd) {
  // Nothing is read before the third yield, so the buffer of two is full and 3 is refused.
  // Finishing keeps what is buffered: 1 and 2 still come out, doubled, before the end.
  auto [numbers, continuation] = AsyncStream<int>::make(2);
  auto doubled = std::move(numbers).map([](int number) { return 2 * number; });
  EXPECT_TRUE(continuation.yield(1));
  EXPECT_TRUE(continuation.yield(2));
  EXPECT_FALSE(continuation.yield(3));
  continuation.finish();
  EXPECT_EQ(test::run(doubled.next()), 2);
  EXPECT_EQ(test::run(doubled.next()), 4);
  EXPECT_EQ(test::run(doubled.next()), std::nullopt);
}

TEST(AsyncStream, EndsOnceWhenItsReaderIsCancelled) {
  auto [stream, continuation] = AsyncStream<int>::make();
  test::Recorder<int> seen;
  // The end is recorded as -1 in the same list as the values, which shows both its place and that
  // it came once.
  continuation.onTermination([seen] { seen(-1); });
  const TaskHandle reader = spawn([seen, stream = std::move(stream)]() mutable -> Task<void> {
    for (auto value = co_await stream.next(); value; value = co_await stream.next()) seen(*value);
  });
  continuation.yield(1);
  // The value must be read before the cancel, which could otherwise overtake it and leave only -1.
  seen.waitFor(1);
  reader.cancel();
  test::run(reader.wait());
  EXPECT_THAT(seen.values(), ElementsAre(1, -1));
  EXPECT_FALSE(continuation.yield(2));
}

}  // namespace
}  // namespace tavoro::platform
