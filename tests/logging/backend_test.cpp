#include <algorithm>
#include <cstdlib>
#include <future>

#include <gmock/gmock.h>
#include <unistd.h>

#include "logging/file_log_handler.h"
#include "logging/os_log_handler.h"
#include "platform/error/error.h"
#include "platform/runtime/clock.h"
#include "support/captured_system_log.h"
#include "support/temporary_folder.h"

namespace tavoro::logging {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using platform::SystemLogType;
using Path = std::filesystem::path;

// 2024-12-30T12:34:56.789Z, a day that belongs to the first week of 2025.
constexpr platform::Date date(1735562096.789s);

void setTimeZone(const char* zone) {
  ::setenv("TZ", zone, 1);
  ::tzset();
}

TEST(Formatters, LayOutTheFields) {
  const struct {
    Level level;
    TextMetadata metadata;
    std::string levelField;
    std::string body;
  } cases[] = {
      {Level::critical, {}, "FATAL", " | a | b\n | "},
      {Level::notice, {{"event", "start"}}, "NOTIC", ":START | a | b\n | "},
      {Level::info,
       {{"category", "conn.connect"}, {"event", "state_change"}, {"k", "\"v\""}},
       "INFO ",
       "CONN.CONNECT:STATE_CHANGE | a | b\n | {\"k\":\"\\\"v\\\"\"}"},
      {Level::warning, {{"category", "ipc"}, {"k", "\xff"}}, "WARN ", "IPC | a | b\n | "},
      {Level::debug, {{"category", "été"}, {"event", "ωǆ-\xff"}}, "DEBUG", "ÉTÉ:ΩǄ-\xff | a | b\n | "},
  };
  for (const auto& [level, metadata, levelField, body] : cases) {
    const QXLogFormatter::Entry entry{level, "a | b\n", {}, metadata, date};
    EXPECT_EQ(FileLogFormatter().formatMessage(entry),
              fmt::format("2024-12-30T12:34:56.789Z | {} | {}", levelField, body));
    EXPECT_EQ(OSLogFormatter().formatMessage(entry), body);
  }
}

TEST(Formatters, TheFileIsInUTCAndTheConsoleInLocalTime) {
  setTimeZone("WEST+3:30");
  EXPECT_EQ(ConsoleLogFormatter().formatMessage({Level::error, "m", {}, {}, date}),
            "\U0001F534 2024-12-30T09:04:56.789-03:30 | ERROR |  | m | ");
  EXPECT_THAT(FileLogFormatter().formatMessage({.date = date}), StartsWith("2024-12-30T12:34:56.789Z"));
  EXPECT_THAT(FileLogFormatter().formatMessage({.date = date + 212ms}),
              StartsWith("2024-12-30T12:34:57.001Z"));
}

TEST(OSLogHandler, FilesAnEntryUnderItsOwnCategoryAndShowsTheMergedMetadata) {
  const test::CapturedSystemLog systemLog;
  OSLogHandler handler(std::make_shared<OSLogFormatter>(), Level::trace, {{"category", "own"}, {"gone", 1}});
  handler.setMetadataValue("gone", std::nullopt);
  handler.log({Level::trace, "one", {}});
  handler.log({Level::warning, "two", {{"category", "ipc"}}});
  EXPECT_THAT(systemLog.values(),
              ElementsAre(FieldsAre("TAVORO-APP", "", SystemLogType::default_, "OWN | one | "),
                          FieldsAre("TAVORO-APP", "ipc", SystemLogType::error, "IPC | two | ")));
}

TEST(SystemLog, StandardErrorGetsNoDebugLinesAndNothingWhileItIsHeld) {
  if (::access("/run/systemd/journal/socket", W_OK) == 0) GTEST_SKIP() << "This machine has a journal";
  ::unsetenv("TAVORO_LOG_DEBUG");
  const auto logAndExit = [](bool hasStarted) {
    const auto systemLog = platform::SystemLogKey::liveValue();
    systemLog->holdStandardError(true);
    systemLog->write({"S", "c", SystemLogType::error, "early"});
    systemLog->write({"S", "c", SystemLogType::debug, "detail"});
    if (hasStarted) systemLog->holdStandardError(false);
    systemLog->flush();
    ::_exit(0);
  };
  EXPECT_EXIT(logAndExit(false), ExitedWithCode(0), Eq(""));
  EXPECT_EXIT(logAndExit(true), ExitedWithCode(0), Eq("error [S:c] early\n"));
}

/// The real file system, except where a test steps in.
struct FaultyFileManager : FileManager {
  FaultyFileManager() {
    ON_CALL(*this, createFile).WillByDefault([this](const Path& file) {
      return FileManager::createFile(file);
    });
    ON_CALL(*this, moveItem).WillByDefault([this](const Path& from, const Path& to) {
      FileManager::moveItem(from, to);
    });
    ON_CALL(*this, attributesOfItem).WillByDefault([this](const Path& file) {
      return FileManager::attributesOfItem(file);
    });
  }

  MOCK_METHOD(bool, createFile, (const Path&), (override));
  MOCK_METHOD(void, moveItem, (const Path&, const Path&), (override));
  MOCK_METHOD(FileAttributes, attributesOfItem, (const Path&), (override));
};

struct Counts final : FileLogHandlerDelegate {
  void didCreateLogFile() override { ++created; }
  void didRotateLogFile() override { ++rotated; }

  int created = 0;
  int rotated = 0;
};

struct LogFile : Test {
  /// Writes each word of `words`, with the blank after it, as a line.
  void write(std::string_view words, std::int64_t maxFileSize, std::int64_t maxArchives) {
    std::vector<std::string_view> lines;
    for (; !words.empty(); words.remove_prefix(lines.back().size()))
      lines.push_back(words.substr(0, words.find(' ') + 1));
    RotatingLogFile(file, fileManager, {maxFileSize, maxArchives, counts}).write(lines);
  }

  /// What the other files of the folder hold.
  std::vector<std::string> others() const {
    std::vector<std::string> contents;
    for (const Path& other : std::filesystem::directory_iterator(file.parent_path())) {
      if (other != file) contents.push_back(test::contentOf(other));
    }
    std::ranges::sort(contents);
    return contents;
  }

  const test::TemporaryFolder folder;
  const Path file = folder / "Logs/a+b.log";
  const std::shared_ptr<FaultyFileManager> fileManager = std::make_shared<NiceMock<FaultyFileManager>>();
  const std::shared_ptr<Counts> counts = std::make_shared<Counts>();
};

TEST_F(LogFile, RotatesAfterTheFirstLineThatFindsItOverTheLimit) {
  const struct {
    std::string words;
    std::int64_t maxFileSize;
    std::int64_t maxArchives;
    std::string current;
    std::vector<std::string> archives;
    int rotations;
  } cases[] = {
      {"a b c ", 4, 1, "a b c ", {}, 0},
      {"a b c d e ", 4, 1, "e ", {"a b c d "}, 1},
      {"a b c d e f g h i ", 4, 1, "i ", {"e f g h "}, 2},
      {"longer a ", 4, 1, "a ", {"longer "}, 1},
      {"a b ", -1, 5, "", {"a ", "b "}, 2},
      {"longer a ", 4, 0, "a ", {}, 1},
      {"longer a ", 4, -3, "a ", {}, 1},
  };
  for (const auto& [words, maxFileSize, maxArchives, current, archives, rotations] : cases) {
    SCOPED_TRACE(words);
    std::filesystem::remove_all(file.parent_path());
    counts->rotated = 0;
    write(words, maxFileSize, maxArchives);
    EXPECT_EQ(test::contentOf(file), current);
    EXPECT_EQ(others(), archives);
    EXPECT_EQ(counts->rotated, rotations);
  }
}

TEST_F(LogFile, NamesAnArchiveByTheLocalCalendarDate) {
  setTimeZone("EAST-2");
  const auto scope = platform::overrideDependency<platform::DateKey>([] { return date; });
  write("a ", 0, 1);
  EXPECT_THAT(fileManager->contentsOfDirectory(file.parent_path()).at(0).filename().native(),
              MatchesRegex(R"(a\+b\.241230143456789_[0-9A-F-]{36}\.log)"));
}

TEST_F(LogFile, PrunesOnlyFilesWhoseWholeNameIsAnArchives) {
  for (const char* name : {"a+b.1.log", "a+b.1_x-2.log"}) folder.write(Path("Logs") / name, "archive");
  const std::vector<std::string> kept{"a+b..log",  "a+b.1.log.copy", "a+b.1_.log",  "a+b.1x.log",
                                      "a+bX1.log", "aab.1.log",      "my a+b.1.log"};
  for (const std::string& name : kept) folder.write(Path("Logs") / name, name);
  write("new ", 0, 0);
  EXPECT_EQ(others(), kept);
}

TEST_F(LogFile, KeepsTheNewestArchivesWhenCreationDatesDoNotTell) {
  const test::CapturedSystemLog systemLog;
  for (const std::string name : {"1", "2", "3", "4"}) folder.write("Logs/a+b." + name + ".log", name);
  ON_CALL(*fileManager, attributesOfItem).WillByDefault([](const Path& archive) {
    if (archive.filename() == "a+b.4.log") throw Error::posix(EIO);
    return FileAttributes{.modificationDate = archive.filename() == "a+b.1.log" ? date + 1s : date};
  });
  write("new ", 0, 3);
  EXPECT_THAT(others(), ElementsAre("1", "3", "new "));
  EXPECT_THAT(systemLog.values(), Contains(FieldsAre("QXLogger", "FileManager", SystemLogType::error,
                                                     StartsWith("Failed to get attributes of file at "))));
}

TEST_F(LogFile, AFailureLosesOnlyItsOwnLinesAndTheDelegateHearsOnlyOfSuccess) {
  EXPECT_CALL(*fileManager, createFile).WillOnce(Return(false)).WillRepeatedly(DoDefault());
  write("lost ", 0, 1);
  EXPECT_EQ(counts->created, 0);

  EXPECT_CALL(*fileManager, moveItem).WillOnce(Throw(Error::posix(EROFS))).WillRepeatedly(DoDefault());
  write("a b ", 0, 1);
  EXPECT_THAT(others(), ElementsAre("a b "));
  EXPECT_EQ(counts->created, 1);
  EXPECT_EQ(counts->rotated, 1);

  std::filesystem::create_symlink("/dev/full", file);
  write("lost ", 0, 1);
  EXPECT_EQ(counts->rotated, 1);
}

TEST_F(LogFile, AStuckWriterHoldsUpNobodyAndDebugLinesAreShedFirst) {
  const auto scope = platform::overrideDependency<platform::DateKey>([] { return date; });
  std::promise<void> unstick;
  FileLogHandler::queue().async([stuck = unstick.get_future()] { stuck.wait(); });
  {
    FileLogHandler handler(file, std::make_shared<FileLogFormatter>(), fileManager, {.maxFileSize = 1 << 30});
    const std::string filler(1000, 'x');
    for (const Level level : {Level::debug, Level::info}) {
      for (std::size_t size = 0; size < 2 * platform::LogSpool::capacity; size += filler.size())
        handler.log({level, filler, {}});
      handler.log({Level::error, stringValue(level), {}});
    }
    handler.flush();
  }
  unstick.set_value();
  const test::Recorder<bool> written;
  FileLogHandler::queue().async([written] { written(true); });
  written.waitForFirst();

  // The spool looks once more, a batch's interval after its last write, before it lets go of the file, and so
  // of this mock, which may then outlive the test.
  testing::Mock::AllowLeak(fileManager.get());
  const std::string text = test::contentOf(file);
  EXPECT_NEAR(text.size(), platform::LogSpool::capacity, 1100);
  EXPECT_NEAR(text.find("x | \r\n2024-12-30T12:34:56.789Z | ERROR |  | DEBUG | \r\n"),
              platform::LogSpool::capacity / 2.0, 1100);
}

TEST(LogSpool, DeliversEachThreadsRecordsInOrderWithoutAFlush) {
  constexpr std::size_t perThread = 500;
  const test::Recorder<std::string> written;
  const auto spool = std::make_shared<platform::LogSpool>(
      platform::DispatchQueue::background(""), [written](std::span<const std::string_view> records) {
        for (const std::string_view record : records) written(std::string(record));
      });
  for (const char* thread : {"a", "b", "c"}) {
    platform::DispatchQueue().async([spool, thread] {
      for (std::size_t i = 0; i < perThread; ++i) spool->append({thread, std::to_string(i)}, true);
    });
  }
  std::map<char, int> next;
  for (const std::string& record : written.waitFor(3 * perThread))
    ASSERT_EQ(record.substr(1), std::to_string(next[record[0]]++));
}

}  // namespace
}  // namespace tavoro::logging
