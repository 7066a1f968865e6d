#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/time.h"

namespace tavoro::foundation {

struct DateParser {
  /// Reads an HTTP date such as "Tue, 05 Mar 2024 09:04:07 GMT", in any time zone.
  static std::optional<platform::Date> parse(std::string_view time);
};

/// Internet-message dates, which are always in GMT: "Tue, 05 Mar 2024 09:04:07 GMT".
namespace imf {
std::string string(platform::Date date);
std::optional<platform::Date> date(std::string_view text);
}  // namespace imf

/// The dates from `now` up to, and without, `end`. The step is positive.
struct DateSequence {
  platform::Date now;
  platform::Date end;
  platform::Date::duration step;

  std::optional<platform::Date> next();
};

}  // namespace tavoro::foundation
