#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/atomic.h"
#include "foundation/time_interval.h"
#include "platform/runtime/clock.h"

namespace tavoro::foundation {

/// A value that is forgotten `timeout` after it was last stored or renewed. The initial value stays until
/// then. Safe from any thread.
template <class T>
class ExpiringValue {
 public:
  ExpiringValue(std::optional<T> wrappedValue, std::optional<TimeInterval> timeout)
      : state_(std::make_shared<Atomic<State>>(State{std::move(wrappedValue), timeout})) {}
  ExpiringValue(const ExpiringValue&) = delete;
  ExpiringValue& operator=(const ExpiringValue&) = delete;
  ~ExpiringValue() { state_->mutate(stopTimer); }

  std::optional<T> wrappedValue() const { return state_->fetch(&State::value); }

  void setWrappedValue(std::optional<T> value) {
    state_->mutate([&](State& state) {
      state.value = std::move(value);
      restartTimer(state);
    });
  }

  std::optional<TimeInterval> timeout() const { return state_->fetch(&State::timeout); }

  /// Takes effect when the timer is next started.
  void setTimeout(std::optional<TimeInterval> timeout) {
    state_->mutate([&](State& state) { state.timeout = timeout; });
  }

  void renewTimer() {
    state_->mutate([&](State& state) { restartTimer(state); });
  }

 private:
  struct State {
    std::optional<T> value;
    std::optional<TimeInterval> timeout;
    platform::Clock::CancelAlarm cancelAlarm;
    std::uint64_t generation = 0;  // an alarm may still go off after it is cancelled
  };

  static void stopTimer(State& state) {
    ++state.generation;
    if (state.cancelAlarm) std::exchange(state.cancelAlarm, nullptr)();
  }

  void restartTimer(State& state) {
    stopTimer(state);
    if (!state.timeout) return;
    auto expire = [shared = state_, generation = state.generation] {
      shared->mutate([&](State& current) {
        if (current.generation == generation) current.value.reset();
      });
    };
    state.cancelAlarm = platform::dependency<platform::ContinuousClockKey>()->schedule(
        asDelay(*state.timeout), std::move(expire));
  }

  std::shared_ptr<Atomic<State>> state_;
};

}  // namespace tavoro::foundation
