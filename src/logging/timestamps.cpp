/*
 * Turns dates into the text of log lines and archive names. `Moment` splits a date into a whole
 * second, which the C calendar functions format, and a millisecond, which they have no field for
 * and which is appended separately. UTC text is cached for each thread, so lines within the same
 * second only need new milliseconds.
 */
#include "logging/timestamps.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>

#include <fmt/core.h>

namespace tavoro::logging {
namespace {

constexpr const char* isoPattern = "%Y-%m-%dT%H:%M:%S.";

struct Moment {
  explicit Moment(platform::Date date) {
    // Rounded first: as a double, .789 may lie just below itself.
    const auto exact = std::chrono::round<std::chrono::microseconds>(date.time_since_epoch());
    // Floor keeps the remainder from going negative: 0.25 seconds before the epoch is second -1
    // and millisecond 750.
    const auto whole = std::chrono::floor<std::chrono::seconds>(exact);
    second = whole.count();
    millisecond = static_cast<int>((exact - whole).count() / 1000);
  }

  std::tm local() const {
    std::tm fields{};
    ::localtime_r(&second, &fields);
    return fields;
  }

  std::time_t second;
  int millisecond;
};

using CalendarText = std::array<char, 32>;

CalendarText calendarText(const char* pattern, const std::tm& fields) {
  CalendarText text{};
  std::strftime(text.data(), text.size(), pattern, &fields);
  return text;
}

}  // namespace

void appendUTCTimestamp(std::string& text, platform::Date date) {
  // Both are trivial to destroy, so a thread can log to its very end.
  thread_local std::optional<std::time_t> cachedSecond;
  thread_local CalendarText cachedText;

  const Moment moment(date);
  // An empty cache equals no second, so a thread's first call fills it.
  if (cachedSecond != moment.second) {
    std::tm fields{};
    ::gmtime_r(&moment.second, &fields);
    cachedText = calendarText(isoPattern, fields);
    cachedSecond = moment.second;
  }
  text += cachedText.data();
  // Digit by digit, zeros included: 45 gives 0, 4 and 5.
  for (const int place : {100, 10, 1}) text += static_cast<char>('0' + moment.millisecond / place % 10);
  text += 'Z';
}

std::string localTimestamp(platform::Date date) {
  const Moment moment(date);
  const std::tm fields = moment.local();
  // The sign is written apart, so it is dropped here: -12600 seconds are 210 minutes, which read
  // `-03:30`.
  const long minutes = std::abs(fields.tm_gmtoff) / 60;
  const std::string zone = minutes == 0 ? "Z"
                                        : fmt::format("{}{:02}:{:02}", fields.tm_gmtoff < 0 ? '-' : '+',
                                                      minutes / 60, minutes % 60);
  return fmt::format("{}{:03}{}", calendarText(isoPattern, fields).data(), moment.millisecond, zone);
}

std::string archiveTimestamp(platform::Date date) {
  const Moment moment(date);
  // Digits only, because `isArchiveName` accepts nothing else before the underscore.
  return fmt::format("{}{:03}", calendarText("%y%m%d%H%M%S", moment.local()).data(), moment.millisecond);
}

}  // namespace tavoro::logging
