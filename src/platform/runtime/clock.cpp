#include "platform/runtime/clock.h"

#include <algorithm>
#include <ctime>

#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/post.hpp>

#include "platform/runtime/strand.h"

namespace tavoro::platform {
namespace {

struct BootClock {
  using duration = Duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<BootClock>;

  static time_point now() {
    timespec time{};
    ::clock_gettime(CLOCK_BOOTTIME, &time);
    return time_point(std::chrono::seconds(time.tv_sec) + Duration(time.tv_nsec));
  }
};

// The event loop waits on a clock that stands still while the machine sleeps. Waiting in short stretches lets
// a pending alarm catch up soon after it wakes.
struct ShortWaits {
  static Duration to_wait_duration(Duration left) {
    return std::min<Duration>(left, std::chrono::seconds(5));
  }
};

class ContinuousClock final : public Clock {
 public:
  Duration now() const override { return BootClock::now().time_since_epoch(); }

  CancelAlarm schedule(Duration delay, Alarm alarm) override {
    using Timer = asio::basic_waitable_timer<BootClock, ShortWaits, Strand>;
    auto timer = std::make_shared<Timer>(asio::make_strand(eventLoop()), delay);
    timer->async_wait([timer, alarm = std::move(alarm)](boost::system::error_code cancelled) mutable {
      if (!cancelled) alarm();
    });
    return [pending = std::weak_ptr(timer)] {
      if (auto timer = pending.lock()) asio::post(timer->get_executor(), [timer] { timer->cancel(); });
    };
  }
};

}  // namespace

ContinuousClockKey::Value ContinuousClockKey::liveValue() {
  return std::make_shared<ContinuousClock>();
}

DateKey::Value DateKey::liveValue() {
  return []() -> Date { return std::chrono::system_clock::now(); };
}

}  // namespace tavoro::platform
