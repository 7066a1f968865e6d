#include "foundation/dates.h"

#include <mutex>
#include <utility>

#include <unicode/smpdtfmt.h>

#include "platform/dependencies/immortal.h"
#include "platform/error/fatal_error.h"

namespace tavoro::foundation {

using platform::Date;

namespace {

/// A fixed English format, read strictly. Safe from any thread.
class DateFormatter {
 public:
  explicit DateFormatter(const char16_t* pattern) : format_(pattern, icu::Locale("en_US_POSIX"), status_) {
    if (U_FAILURE(status_)) platform::fatalError(u_errorName(status_));
    format_.setTimeZone(*icu::TimeZone::getGMT());
    format_.setLenient(false);
  }

  std::string string(Date date) {
    const std::lock_guard lock(mutex_);
    icu::UnicodeString text;
    std::string bytes;
    return format_.format(Milliseconds(date.time_since_epoch()).count(), text).toUTF8String(bytes);
  }

  std::optional<Date> date(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > longestDate) return std::nullopt;
    const auto text = icu::UnicodeString::fromUTF8(bytes);
    const std::lock_guard lock(mutex_);
    icu::ParsePosition position;
    const Milliseconds time(format_.parse(text, position));
    if (position.getIndex() != text.length()) return std::nullopt;
    return Date(time);
  }

 private:
  using Milliseconds = std::chrono::duration<double, std::milli>;
  static constexpr std::size_t longestDate = 128;

  std::mutex mutex_;
  UErrorCode status_ = U_ZERO_ERROR;
  icu::SimpleDateFormat format_;
};

DateFormatter& imfFormatter() {
  static platform::Immortal<DateFormatter> formatter(u"EEE, dd MMM yyyy HH:mm:ss 'GMT'");
  return *formatter;
}

}  // namespace

std::optional<Date> DateParser::parse(std::string_view time) {
  static platform::Immortal<DateFormatter> formatter(u"EEE, dd MMM yyyy HH:mm:ss zzz");
  return formatter->date(time);
}

std::string imf::string(Date date) {
  return imfFormatter().string(date);
}

std::optional<Date> imf::date(std::string_view text) {
  return imfFormatter().date(text);
}

std::optional<Date> DateSequence::next() {
  if (now >= end) return std::nullopt;
  return std::exchange(now, now + step);
}

}  // namespace tavoro::foundation
