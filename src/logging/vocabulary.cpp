/*
 * Translates the enumerations of the logging vocabulary into text and back, through one
 * compile-time table for each. A word's position in its table is its enumerator's underlying
 * value, so `rawValue` indexes the table, while `fromRawValue` searches it and casts the position
 * back. A table and its enumeration must therefore change together, at the same place: a word
 * inserted in just one of them shifts the meaning of those that follow.
 */
#include "logging/vocabulary.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tavoro::logging {
namespace {

/// Each table is in the order of its enumeration.
template <class Word>
constexpr auto rawValues = nullptr;

// `Logger::write` stores these words in an entry's metadata, and `OSLogHandler` passes them on as
// the system log's category. Rewording one therefore changes what appears in the logs, and
// `fromRawValue` no longer recognizes the old text.
template <>
constexpr auto rawValues<Category> = std::to_array<std::string_view>({"conn",
                                                                      "conn.connect",
                                                                      "conn.disconnect",
                                                                      "local_agent",
                                                                      "ui",
                                                                      "user",
                                                                      "user_cert",
                                                                      "user_plan",
                                                                      "api",
                                                                      "net",
                                                                      "protocol",
                                                                      "app",
                                                                      "app.update",
                                                                      "os",
                                                                      "settings",
                                                                      "secure_store",
                                                                      "in_app_purchase",
                                                                      "persistence",
                                                                      "sysex",
                                                                      "ipc",
                                                                      "review",
                                                                      "core",
                                                                      "telemetry"});
// Compares lengths: the 23 words need `telemetry` to be 22. A forgotten word stops the build, but
// two swapped words don't, so order is up to whoever edits the table. An enumerator added after
// `telemetry` has to take its place here.
static_assert(rawValues<Category>.size() == std::to_underlying(Category::telemetry) + 1);

template <>
constexpr auto rawValues<Event> = std::to_array<std::string_view>({"current",
                                                                   "state_change",
                                                                   "error",
                                                                   "trigger",
                                                                   "scan",
                                                                   "scan_failed",
                                                                   "scan_result",
                                                                   "start",
                                                                   "connected",
                                                                   "server_selected",
                                                                   "switch_failed",
                                                                   "log",
                                                                   "status",
                                                                   "connect",
                                                                   "disconnect",
                                                                   "refresh",
                                                                   "revoked",
                                                                   "new_cert",
                                                                   "refresh_error",
                                                                   "schedule_refresh",
                                                                   "change",
                                                                   "max_sessions_reached",
                                                                   "request",
                                                                   "response",
                                                                   "network_unavailable",
                                                                   "network_changed",
                                                                   "process_start",
                                                                   "crash",
                                                                   "update_check",
                                                                   "info"});
// The same check for 30 words, with `info` as 29. It too relies on naming the last enumerator.
static_assert(rawValues<Event>.size() == std::to_underlying(Event::info) + 1);

// The keys under which `Logger::write` files an entry's category and event. `OSLogHandler` looks
// the category up through the same table, so writer and reader stay in step when a text changes.
template <>
constexpr auto rawValues<MetaKey> = std::to_array<std::string_view>({"category", "event"});

}  // namespace

// The index isn't checked, so `category` must be one of the enumerators. The view refers to a
// string literal and stays valid for the whole run.
std::string_view rawValue(Category category) {
  return rawValues<Category>[std::to_underlying(category)];
}

std::string_view rawValue(Event event) {
  return rawValues<Event>[std::to_underlying(event)];
}

std::string_view rawValue(MetaKey key) {
  return rawValues<MetaKey>[std::to_underlying(key)];
}

// The inverse of `rawValue`, since no word occurs twice in a table. A type without a table doesn't
// compile, because the `nullptr` of the primary template can't be searched.
template <class Word>
std::optional<Word> fromRawValue(std::string_view text) {
  // Matches whole words, case included: "conn" doesn't find "conn.connect", and "Conn" finds
  // nothing.
  const auto found = std::ranges::find(rawValues<Word>, text);
  if (found == rawValues<Word>.end()) return std::nullopt;
  // The distance from the start is the enumerator's value: "local_agent" is three places in, so it
  // gives the category whose value is 3.
  return static_cast<Word>(found - rawValues<Word>.begin());
}

// The template's body and its tables are visible only in this source, so other sources link to
// these instantiations. Another enumeration needs a table and a line here, or its callers won't
// link.
template std::optional<Category> fromRawValue(std::string_view);
template std::optional<Event> fromRawValue(std::string_view);
template std::optional<MetaKey> fromRawValue(std::string_view);

}  // namespace tavoro::logging
