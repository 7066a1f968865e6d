#include <latch>
#include <thread>

#include <gmock/gmock.h>

#include "foundation/atomic.h"
#include "foundation/completion_block_executor.h"
#include "foundation/concurrent_readers.h"
#include "foundation/expiring_value.h"
#include "foundation/listen.h"
#include "foundation/timeout.h"
#include "foundation/timer_implementation.h"
#include "foundation/typed_notification.h"
#include "foundation/ui_thread.h"
#include "foundation/when.h"
#include "platform/runtime/promise.h"
#include "support/captured_issues.h"
#include "support/run_task.h"
#include "support/test_clock.h"

namespace tavoro::foundation {
namespace {

using namespace std::chrono_literals;
using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

void onThreeThreads(const std::function<void()>& work) {
  const test::Recorder<bool> done;
  for (int i = 0; i < 3; ++i) {
    DispatchQueue::background("test").async([&work, done] {
      work();
      done(true);
    });
  }
  done.waitFor(3);
}

TEST(Boxes, LoseNoChangeUnderContention) {
  Atomic<std::string> atomic;
  ConcurrentlyReadable<std::string> readable("");
  onThreeThreads([&] {
    for (int i = 0; i < 300; ++i) {
      atomic.mutate([](std::string& text) { text += 'a'; });
      const std::size_t before = readable.wrappedValue().size();
      readable.updateAsync([](std::string& text) { text += 'a'; });
      EXPECT_GT(readable.wrappedValue().size(), before);
    }
  });
  EXPECT_EQ(atomic.transform(&std::string::size), 900);
  EXPECT_EQ(readable.wrappedValue(), atomic.value());
}

TEST(Boxes, ReadsOverlapAndChangesKeepTheirOrderOnASharedQueue) {
  const ConcurrentQueue queue("shared");
  std::latch allReading(3);
  onThreeThreads([&] { queue.sync([&] { allReading.arrive_and_wait(); }); });

  const test::Recorder<int> order;
  ConcurrentReaders<int> first(1, queue);
  ConcurrentReaders<int> second(2, queue);
  first.updateAsync([order](int& value) { order(value); });
  second.update([order](int& value) { order(value); });
  EXPECT_THAT(order.values(), ElementsAre(1, 2));
}

TEST(Boxes, AnAsynchronousChangeOutlivesItsBox) {
  const test::Recorder<int> seen;
  {
    ConcurrentReaders<int> box(7);
    EXPECT_THAT(box.queue().label(), testing::MatchesRegex(R"(tavorovpn\.rwsync\.int\.[-0-9A-F]{36})"));
    box.updateAsync([seen](int& value) { seen(value); });
  }
  EXPECT_EQ(seen.waitForFirst(), 7);
}

/// The test's own clock, and a calendar date that moves with it.
class Timed : public testing::Test {
 protected:
  /// Moves the clock, then runs what that has put on the main queue.
  void advance(Duration duration) {
    clock->advance(duration);
    drainMainQueue();
  }

  test::Recorder<Result<int>> start(Task<int> task, std::optional<TaskHandle>* handle = nullptr) {
    test::Recorder<Result<int>> outcome;
    const TaskHandle started =
        spawn(DispatchQueue::main(), [outcome, task = std::move(task)]() mutable -> Task<void> {
          outcome(co_await resultOf(std::move(task)));
        });
    if (handle != nullptr) *handle = started;
    return outcome;
  }

  const std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
  const DependencyScope clockScope = overrideDependency<ContinuousClockKey>(clock);
  const DependencyScope dateScope =
      overrideDependency<DateKey>([clock = clock] { return Date(clock->now()); });
  const test::Recorder<int> seen;
};

using Executors = Timed;

TEST_F(Executors, RunBlocksWhereAndWhenTheyPromise) {
  const auto executor = CompletionBlockExecutor::asyncMainExecutor();
  executor.execute(5s, [this] { seen(4); });
  executor.execute([this] { seen(3); });
  CompletionBlockExecutor::immediateExecutor().execute(5s, [this] { seen(1); });
  executeOnUIThread([this] { seen(2); });
  advance(4s);
  EXPECT_THAT(seen.values(), ElementsAre(1, 2, 3));
  advance(1s);
  EXPECT_THAT(seen.values(), ElementsAre(1, 2, 3, 4));
}

TEST_F(Executors, OutcomesReachTheMainThread) {
  const auto success = [this](int value) { seen(isMainThread() ? value : 0); };
  const auto failed = [success](const Error& error) { success(-static_cast<int>(error.code())); };
  DispatchQueue().async([success] { executeOnUIThread([success] { success(1); }); });
  executeOnUIThread([]() -> Task<int> { co_return 2; }, success, failed);
  executeOnUIThread([]() -> Task<void> { co_return throw Error::posix(3); }, [] { FAIL(); }, failed);
  EXPECT_THAT(seen.waitFor(3), testing::UnorderedElementsAre(1, 2, -3));
}

AsyncStream<int> streamOf(std::initializer_list<int> numbers) {
  auto [stream, continuation] = AsyncStream<int>::make();
  for (const int number : numbers) continuation.yield(number);
  continuation.finish();
  return std::move(stream);
}

TEST_F(Executors, ListenSendsActionsUntilTheFirstError) {
  const auto reinject = [](int number) -> Task<int> {
    if (number == 3) throw Error::posix(EIO);
    co_return 10 * number;
  };
  const auto recover = [](Error error, Effect<int>::Send send) -> Task<void> {
    co_return send(-static_cast<int>(error.code()));
  };
  test::run(listen<int>([] { return streamOf({}); }, reinject).start(seen).wait());
  test::run(listen<int>([] { return streamOf({1, 2, 3, 4}); }, reinject, recover).start(seen).wait());
  EXPECT_THAT(seen.values(), ElementsAre(10, 20, -EIO));
}

using Timeout = Timed;

TEST_F(Timeout, PassesOnAnOutcomeThatComesInTimeAndDropsItsAlarm) {
  EXPECT_EQ(test::run(withTimeout(5s, []() -> Task<int> { co_return 7; })), 7);
  const auto failing = []() -> Task<void> { co_return throw Error::posix(EIO); };
  EXPECT_TRUE(test::run(resultOf(withTimeout(5s, failing))).error().isPosix(EIO));
  clock->waitForAlarms(0);
}

TEST_F(Timeout, IsReportedAsSuchAlthoughTheOperationAnswersItsCancellationAtOnce) {
  for (int round = 0; round < 200; ++round) {
    const auto outcome = start(withTimeout(5s, []() -> Task<int> {
      co_await sleep(10s);
      co_return 7;
    }));
    clock->waitForAlarms(2);
    clock->advance(5s);
    ASSERT_TRUE(outcome.waitForFirst().error().is(AsyncTimeoutError{}));
    clock->waitForAlarms(0);
  }
}

TEST_F(Timeout, ACancelledCallerIsToldAndStillGetsTheValue) {
  const Promise<int> answer;
  std::optional<TaskHandle> caller;
  const auto outcome = start(withTimeout(
                                 5s, [answer] { return answer.value(); }, [this] { seen(1); }),
                             &caller);
  clock->waitForAlarms(1);
  caller->cancel();
  seen.waitForFirst();
  answer.resume(7);
  EXPECT_EQ(outcome.waitForFirst(), 7);
  EXPECT_THAT(seen.values(), ElementsAre(1));
}

/// Runs `beforeAlarm` on the caller's queue, as `withTimeout` sets its alarm, before it waits.
class ClockWithHook final : public Clock {
 public:
  ClockWithHook(std::shared_ptr<Clock> clock, std::function<void()> beforeAlarm)
      : clock_(std::move(clock)), beforeAlarm_(std::move(beforeAlarm)) {}

  Duration now() const override { return clock_->now(); }
  CancelAlarm schedule(Duration delay, Alarm alarm) override {
    std::exchange(beforeAlarm_, {})();
    return clock_->schedule(delay, std::move(alarm));
  }

 private:
  std::shared_ptr<Clock> clock_;
  std::function<void()> beforeAlarm_;
};

TEST_F(Timeout, ACallerCancelledBeforeItWaitsIsToldAlsoWhenTheOutcomeIsAlreadyIn) {
  std::optional<TaskHandle> caller;
  std::latch operationEnded(1);
  const auto cancelThenLetTheOutcomeIn = [&] {
    std::thread([&] { caller->cancel(); }).join();
    operationEnded.wait();
  };
  const DependencyScope hooked = overrideDependency<ContinuousClockKey>(
      std::make_shared<ClockWithHook>(clock, cancelThenLetTheOutcomeIn));
  // Its capture goes once the operation's task has delivered the outcome.
  auto seven = [ended = std::shared_ptr<void>(
                    nullptr, [&](void*) { operationEnded.count_down(); })]() -> Task<int> { co_return 7; };
  const auto outcome = start(withTimeout(5s, std::move(seven), [this] { seen(1); }), &caller);
  EXPECT_EQ(outcome.waitForFirst(), 7);
  EXPECT_THAT(seen.values(), ElementsAre(1));
}

class When : public Timed {
 protected:
  /// Waits for a 3, with a tick each second and a deadline of two. Gives how often the operation ran.
  Task<int> waitForThree(AsyncStream<int> numbers, bool performAnyway = false) {
    int runs = 0;
    const WaitOptions options{1s, clock, 2s, performAnyway};
    WaitOperation operation = [&]() -> Task<void> { co_return void(++runs); };
    co_await whenEquals(std::move(numbers), 3, options, std::move(operation));
    co_return runs;
  }

  void tick(Duration duration) {
    clock->waitForAlarms(1);
    clock->advance(duration);
  }
};

TEST_F(When, RunsTheOperationOnceTheElementComes) {
  auto [numbers, continuation] = AsyncStream<int>::make();
  const auto outcome = start(waitForThree(std::move(numbers)));
  tick(1s);
  for (const int number : {1, 2, 3}) continuation.yield(number);
  EXPECT_EQ(outcome.waitForFirst(), 1);
  clock->waitForAlarms(0);
}

TEST_F(When, AtTheDeadlineEvenAMatchIsTooLate) {
  const auto refused = start(waitForThree(streamOf({3})));
  tick(2s);
  EXPECT_TRUE(refused.waitForFirst().error().is(AsyncSequenceTimeoutError{}));
  clock->waitForAlarms(0);
}

TEST_F(When, TicksGoOnAfterTheSequenceHasEnded) {
  const auto performed = start(waitForThree(streamOf({1}), true));
  tick(1s);
  tick(1s);
  EXPECT_EQ(performed.waitForFirst(), 1);
}

TEST_F(When, EndsWithAnEmptySequenceOrACancellation) {
  EXPECT_EQ(test::run(waitForThree(streamOf({}))), 0);
  std::optional<TaskHandle> caller;
  const auto outcome = start(waitForThree(streamOf({1})), &caller);
  caller->cancel();
  EXPECT_TRUE(outcome.waitForFirst().error().is(CancellationError{}));
}

using Timers = Timed;

TEST_F(Timers, RepeatOnTheirGridAndMergeMissedFirings) {
  std::unique_ptr<BackgroundTimer> timer;
  timer = TimerFactoryImplementation().scheduledTimer(2, true, DispatchQueue::main(), [&] {
    seen(static_cast<int>(timer->nextTime().time_since_epoch().count()));
  });
  EXPECT_EQ(dynamic_cast<BackgroundTimerImplementation&>(*timer).leeway(), 10s);
  for (const auto step : {1s, 1s, 7s, 1s}) advance(step);
  EXPECT_THAT(seen.values(), ElementsAre(4, 11, 12));

  clock->advance(2s);
  timer.reset();
  advance(10s);
  EXPECT_EQ(seen.values().size(), 3);
}

TEST_F(Timers, AOneShotInThePastFiresAtOnceAndOneInTheFarFutureDoesNot) {
  TimerFactoryImplementation factory;
  const auto past = factory.scheduledTimer({.runAt = Date(-5s)}, DispatchQueue::main(), [this] { seen(1); });
  const auto never = factory.scheduledTimer(1e300, false, DispatchQueue::main(), [this] { seen(0); });
  factory.scheduleAfter(1s, DispatchQueue::main(), [this] { seen(2); });
  advance(0s);
  advance(1h);
  EXPECT_THAT(seen.values(), ElementsAre(1, 2));
  EXPECT_TRUE(past->isValid());
  EXPECT_EQ(past->nextTime(), Date(-5s));
}

TEST_F(Timers, AForegroundTimerPausesWhileTheApplicationIsInactive) {
  const auto announce = [](std::string_view name) {
    NotificationCenter::default_().post({std::string(name)});
  };
  const auto timer = ForegroundTimerFactoryImplementation().scheduledTimer(1, true, DispatchQueue::main(),
                                                                           [this] { seen(1); });
  announce(applicationWillResignActiveNotification);
  announce(applicationWillResignActiveNotification);
  advance(5s);
  EXPECT_THAT(seen.values(), IsEmpty());
  announce(applicationWillBecomeActiveNotification);
  advance(0s);
  advance(1s);
  EXPECT_EQ(seen.values().size(), 2);

  announce(applicationWillResignActiveNotification);
  advance(1s);
  timer->invalidate();
  announce(applicationWillBecomeActiveNotification);
  advance(1s);
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(seen.values().size(), 2);
}

using Expiry = Timed;

TEST_F(Expiry, CountsFromTheLastStoreAndDoesNotStartAgain) {
  ExpiringValue<int> value(1, 10);
  advance(1h);
  EXPECT_EQ(value.wrappedValue(), 1);
  value.setWrappedValue(2);
  advance(9s);
  value.renewTimer();
  advance(9s);
  EXPECT_EQ(value.wrappedValue(), 2);
  advance(1s);
  EXPECT_EQ(value.wrappedValue(), std::nullopt);
  clock->waitForAlarms(0);
}

TEST_F(Expiry, AnAlarmThatWasCancelledTooLateDoesNothing) {
  struct UncancellableClock : Clock {
    Duration now() const override { return {}; }
    CancelAlarm schedule(Duration /*delay*/, Alarm alarm) override {
      alarms.push_back(std::move(alarm));
      return [] {};
    }
    std::vector<Alarm> alarms;
  };
  const auto late = std::make_shared<UncancellableClock>();
  const auto scope = overrideDependency<ContinuousClockKey>(late);
  ExpiringValue<int> value(std::nullopt, 10);
  value.setWrappedValue(1);
  value.setWrappedValue(2);
  late->alarms.front()();
  EXPECT_EQ(value.wrappedValue(), 2);
}

struct CountChanged {
  static constexpr std::string_view name = "count";
  int data;
};

TEST(Notifications, ReachTheObserversOfTheirNameAndSenderWhileTheTokenLives) {
  const NotificationCenter center;
  const test::Recorder<int> counts;
  const test::Recorder<std::string> names;
  const auto typed = addObserver<CountChanged>(center, counts, {.sender = &center});
  auto tokens =
      addObservers(center, {"other", "count"}, [&](const Notification& posted) { names(posted.name); });
  post(center, CountChanged{1});
  tokens.pop_back();
  post(center, CountChanged{2}, &center);
  center.post({"other"});
  EXPECT_THAT(counts.values(), ElementsAre(2));
  EXPECT_THAT(names.values(), ElementsAre("count", "other"));
}

TEST(Notifications, OnAQueueComeLaterAndNotAfterTheTokenIsGone) {
  const NotificationCenter center;
  const test::Recorder<int> counts;
  NotificationToken token;
  const auto onlyOnce = [&](int count) {
    token = {};
    counts(count);
  };
  token = addObserver<CountChanged>(center, onlyOnce, {.queue = DispatchQueue::main()});
  post(center, CountChanged{1});
  post(center, CountChanged{2});
  EXPECT_THAT(counts.values(), IsEmpty());
  drainMainQueue();
  EXPECT_THAT(counts.values(), ElementsAre(1));
}

TEST(Notifications, AStreamSkipsAndReportsWrongPayloadsUntilItIsDropped) {
  const NotificationCenter center;
  const test::CapturedIssues issues;
  {
    auto counts = notifications<CountChanged>(center);
    post(center, CountChanged{1});
    center.post({"count"});
    center.post({.name = "count", .userInfo = {{std::string(notificationDataKey), std::string("seven")}}});
    post(center, CountChanged{2});
    EXPECT_EQ(test::run(counts.next()), 1);
    EXPECT_EQ(test::run(counts.next()), 2);
  }
  center.post({"count"});
  const std::string expected =
      "Expected object of type int stored under key: tavorovpn.notificationcenter.notificationdata, got ";
  EXPECT_THAT(issues.values(), ElementsAre(expected + "nil", expected + "seven"));
}

}  // namespace
}  // namespace tavoro::foundation
