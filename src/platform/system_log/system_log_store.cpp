#include "platform/system_log/system_log_store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include <fmt/core.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include "platform/error/error.h"
#include "platform/runtime/clock.h"
#include "platform/system_log/journal_fields.h"

namespace tavoro::platform {
namespace {

using Journal = std::unique_ptr<sd_journal, decltype(&::sd_journal_close)>;
using Level = StoredLogEntry::Level;
using Microseconds = std::chrono::duration<double, std::micro>;

int check(int result) {
  if (result < 0) throw Error::posix(-result, "The journal can't be read");
  return result;
}

void require(const Journal& journal, const std::string& match) {
  check(::sd_journal_add_match(journal.get(), match.data(), match.size()));
}

Journal openJournal(SystemLogScope scope) {
  sd_journal* opened = nullptr;
  check(::sd_journal_open(&opened, SD_JOURNAL_LOCAL_ONLY));
  Journal journal(opened, ::sd_journal_close);
  if (::sd_journal_has_runtime_files(opened) <= 0 && ::sd_journal_has_persistent_files(opened) <= 0)
    check(-ENOENT);
  check(::sd_journal_set_data_threshold(opened, 0));
  if (scope == SystemLogScope::currentProcess) {
    sd_id128_t boot;
    std::array<char, SD_ID128_STRING_MAX> bootText{};
    check(::sd_id128_get_boot(&boot));
    require(journal, fmt::format("_BOOT_ID={}", ::sd_id128_to_string(boot, bootText.data())));
    require(journal, fmt::format("_PID={}", ::getpid()));
  }
  return journal;
}

std::optional<std::string> field(const Journal& journal, std::string_view name) {
  const void* data = nullptr;
  std::size_t size = 0;
  if (::sd_journal_get_data(journal.get(), std::string(name).c_str(), &data, &size) < 0) return std::nullopt;
  return std::string(std::string_view(static_cast<const char*>(data), size).substr(name.size() + 1));
}

Level levelOf(std::string_view priority) {
  constexpr std::array levels{Level::fault, Level::fault,  Level::fault, Level::error,
                              Level::error, Level::notice, Level::info,  Level::debug};
  if (priority.size() != 1 || priority[0] < '0' || priority[0] > '7') return Level::undefined;
  return levels[priority[0] - '0'];
}

Date justAfterBoot() {
  return std::chrono::system_clock::now() - ContinuousClockKey::liveValue()->now() + std::chrono::seconds(1);
}

std::vector<StoredLogEntry> readJournal(SystemLogScope scope, std::optional<Date> since) {
  const Journal journal = openJournal(scope);
  const double start = Microseconds(since.value_or(justAfterBoot()).time_since_epoch()).count();
  check(::sd_journal_seek_realtime_usec(journal.get(),
                                        static_cast<std::uint64_t>(std::clamp(start, 0.0, 1e18))));

  std::vector<StoredLogEntry> entries;
  while (check(::sd_journal_next(journal.get())) > 0) {
    std::optional<std::string> message = field(journal, "MESSAGE");
    std::uint64_t time = 0;
    if (!message || ::sd_journal_get_realtime_usec(journal.get(), &time) < 0) continue;
    entries.push_back({
        .process = field(journal, "SYSLOG_IDENTIFIER").value_or(field(journal, "_COMM").value_or("")),
        .subsystem = field(journal, journalSubsystemField).value_or(""),
        .date = Date(Microseconds(time)),
        .level = levelOf(field(journal, "PRIORITY").value_or("")),
        .composedMessage = std::move(*message),
    });
  }
  return entries;
}

}  // namespace

SystemLogStoreKey::Value SystemLogStoreKey::liveValue() {
  return readJournal;
}

}  // namespace tavoro::platform
