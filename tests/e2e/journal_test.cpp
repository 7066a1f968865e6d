/*
 * Writes messages through the system log and reads them back through its store, with a real
 * systemd-journald in between. The journal is private to the lab and starts empty, so whole lists
 * can be compared. A message sent by `logger` stands for another process, and tells the scope of
 * the current process from that of the system.
 */
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "e2e/lab/lab.h"
#include "platform/error/error.h"
#include "platform/runtime/clock.h"
#include "platform/system_log/system_log.h"
#include "platform/system_log/system_log_store.h"

namespace tavoro::test {
namespace {

using namespace platform;
using Level = StoredLogEntry::Level;
using Stored = std::vector<std::tuple<std::string, Level>>;

// Keeps only the subsystem "TEST", as journald writes entries of its own. The order is the
// store's, and the comparisons below depend on it.
Stored storedMessages(SystemLogScope scope, std::optional<Date> since = {}) {
  Stored messages;
  for (const StoredLogEntry& entry : SystemLogStoreKey::liveValue()(scope, since)) {
    if (entry.subsystem == "TEST") messages.emplace_back(entry.composedMessage, entry.level);
  }
  return messages;
}

LAB_TEST(Journal, KeepsWhatIsWrittenAndGivesItBackByProcessAndTime) {
  // The lab has a /run of its own. This hides the rest of the machine's journal, with its settings and its
  // console, and gives it an identity where it has none.
  shell(R"(mount -t tmpfs none /var/log; mount -t tmpfs none /etc/systemd; mount --bind /dev/null /dev/kmsg
           printf '[Journal]\nStorage=volatile\nReadKMsg=no\nAudit=\nForwardToWall=no\n' >/etc/systemd/journald.conf
           tr -d - </proc/sys/kernel/random/uuid >/run/machine-id; mount --bind /run/machine-id /etc/machine-id)");
  // With no journal yet, reading must throw and not pass for an empty log.
  EXPECT_THROW(storedMessages(SystemLogScope::system), Error);
  const Process journal({"/lib/systemd/systemd-journald"});
  eventually("the journal",
             [] { return shell("journalctl -q 2>/dev/null || true").contains("Journal started"); });

  const auto log = SystemLogKey::liveValue();
  const auto write = [&](SystemLogType type, std::string_view text) {
    log->write({.subsystem = "TEST", .category = "ipc", .type = type, .text = text});
  };
  // Must not be stored, so it is missing from `own` and the wait below is for three messages, not
  // four.
  write(SystemLogType::debug, "not asked for");
  // Journal entries are made of NAME=value fields. The second line must stay part of the text and
  // not become a field that raises the priority from info.
  write(SystemLogType::info, "two\nPRIORITY=0");
  write(SystemLogType::default_, "usual");
  write(SystemLogType::error, std::string(100'000, 'x'));
  Stored own{
      {"two\nPRIORITY=0", Level::info}, {"usual", Level::notice}, {std::string(100'000, 'x'), Level::error}};
  eventually("the messages", [] { return storedMessages(SystemLogScope::system).size() >= 3; });

  // Taken once the first three are stored, so that only "later" is newer.
  const Date since = currentDate();
  write(SystemLogType::fault, "later");
  own.emplace_back("later", Level::fault);
  shell(R"(printf 'MESSAGE=foreign\nTAVORO_SUBSYSTEM=TEST\n' | logger --journald)");
  // The three from before, "later" and the foreign one.
  eventually("the later messages", [] { return storedMessages(SystemLogScope::system).size() >= 5; });

  EXPECT_EQ(storedMessages(SystemLogScope::currentProcess), own);
  EXPECT_EQ(storedMessages(SystemLogScope::currentProcess, since), Stored{own.back()});
  // Checks the stored fields by journald's own tool: the category, and that the default type is
  // stored as notice.
  EXPECT_EQ(shell("journalctl -o cat -p notice..notice TAVORO_CATEGORY=ipc"), "usual\n");
}

}  // namespace
}  // namespace tavoro::test
