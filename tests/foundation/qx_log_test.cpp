/*
 * Exercises the log through its file, its callback and its forwarding to a crash report service.
 * QXLog keeps its settings in static state, so the fixture points it at a fresh folder before each
 * test and takes the callback and the external logger away afterwards. Reports end in a recording
 * client, which is put in place of the real one through a dependency, and the tests read back what
 * it collected.
 */
#include "foundation/qx_log.h"

#include <algorithm>
#include <csignal>

#include <gmock/gmock.h>
#include <sys/resource.h>

#include "platform/bundle/bundle.h"
#include "platform/crash_reports/crash_report_hub.h"
#include "support/temporary_folder.h"

namespace tavoro::foundation {
namespace {

using namespace std::chrono_literals;
using namespace platform;
using testing::ElementsAre;
using testing::EndsWith;
using testing::MatchesRegex;
using testing::StartsWith;

// Stands in for the network: it keeps each event in order but only the options of the latest one.
struct RecordingClient : CrashReportClient {
  void send(const CrashReportEvent& event, const CrashReportOptions& options) override {
    events.push_back(event);
    lastOptions = options;
  }

  std::vector<CrashReportEvent> events;
  CrashReportOptions lastOptions;
};

class QXLogTest : public testing::Test {
 protected:
  // The folder is a member and therefore ready before this body runs.
  QXLogTest() { QXLog::setLogsDirectory(folder / "logs"); }

  // The callback may capture locals of a test that has ended, so it must not outlive it. The body
  // runs before the members are destroyed, so the client override is still in force here.
  ~QXLogTest() override {
    QXLog::setCallback(nullptr);
    QXLog::disableExternalLogging();
  }

  /// Lines "1", "2", ..., the first ended by `firstSeparator`.
  std::string writeLines(int count, std::string_view firstSeparator = "\n") {
    std::string lines = std::string("1").append(firstSeparator);
    for (int number = 2; number <= count; ++number) lines += std::to_string(number) + "\n";
    folder.write("logs/logs.txt", lines);
    return lines;
  }

  static std::ptrdiff_t lineCount() { return std::ranges::count(QXLog::logsContent(), '\n'); }

  const test::TemporaryFolder folder;
  const std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
  // Declared last because it is initialised from client, and members are set up in the order of
  // their declaration.
  const DependencyScope clientScope = overrideDependency<CrashReportClientKey>(client);
};

TEST_F(QXLogTest, TheFileGetsTheLineAndTheCallbackTheMessage) {
  // The fraction is cut and not rounded: 14:07:09.9 is written as 14:07:09.
  const auto scope = overrideDependency<DateKey>([] { return Date(1709647629.9s); });
  std::vector<std::string> heard;
  QXLog::setCallback([&](std::string_view message, LogLevel level) {
    heard.push_back(std::string(rawValue(level)).append(" ").append(message));
  });
  QXLog::info("first");
  EXPECT_THAT(
      QXLog::logsContent(),
      MatchesRegex(
          "2024-03-05 14:07:09 \\+0000 : INFO : qx_log_test.cpp : .*TestBody.* : [0-9]+ : [0-9]+ - first\n"));

  // Without a directory there is no file to write to, yet the callback must go on hearing
  // messages.
  QXLog::setLogsDirectory(std::nullopt);
  QXLog::error(Error::posix(EPIPE));
  EXPECT_EQ(QXLog::logsContent(), "");
  EXPECT_THAT(heard, ElementsAre("INFO first", "ERROR Broken pipe"));
}

TEST_F(QXLogTest, DropsTheOldest500LinesOf2000WhateverTheyHold) {
  // The first line ends in U+2028 instead of a newline and still counts as a line, which makes
  // 1999. The next message brings the file to 2000 without a cut. The one after it finds 2000
  // lines, drops 500 and is appended, leaving 2000 - 500 + 1 = 1501.
  writeLines(1999, "\xff\u2028");
  QXLog::debug("bad \xff");
  EXPECT_THAT(QXLog::logsContent(), StartsWith("1\uFFFD"));
  QXLog::debug("last");
  EXPECT_THAT(QXLog::logsContent(), MatchesRegex("501\n.* - bad \uFFFD\n.* - last\n"));
  EXPECT_EQ(lineCount(), 1501);
}

TEST_F(QXLogTest, AFullDiskCostsTheLineAndNotTheLog) {
  const std::string lines = writeLines(2000);
  rlimit usual{};
  ::getrlimit(RLIMIT_FSIZE, &usual);
  // Only the soft limit is lowered; with the hard one kept, the process may raise it again. A file
  // limit of 100 bytes makes the write fail as a full disk would.
  const rlimit tiny{100, usual.rlim_max};
  // Going over the limit raises SIGXFSZ, which by default ends the process. Once it is ignored,
  // the write returns an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  QXLog::info("lost");
  ::setrlimit(RLIMIT_FSIZE, &usual);
  // With 2000 lines present the message also called for a cut, so the failed rewrite must not have
  // touched the old content.
  EXPECT_EQ(QXLog::logsContent(), lines);
}

TEST_F(QXLogTest, OnlyErrorsAndSignpostsThatAskForItAreForwarded) {
  const nlohmann::json info = {
      {"CrashReportPublicKey", "key"}, {"CrashReportService", "service"}, {"CrashReportProject", "7"}};
  const auto scope = overrideDependency<MainBundleKey>({folder.path(), std::nullopt, info});
  // There is no external logger yet, so this goes to the file alone and is not sent later.
  QXLog::error("before there is a logger", true);
  QXLog::setExternalLoggerHost("https://api.staging.example:8443/v4");
  QXLog::signpost("kept", "default", LogLevel::trace, CrashReportingBreadcrumbType::http, {{"status", 401}},
                  true);
  QXLog::signpost("private", "default", LogLevel::info, CrashReportingBreadcrumbType::user, nullptr, false);
  QXLog::info("too mild", true);
  QXLog::error("private");
  QXLog::error("sent", true);
  // The info and error calls give one line each, forwarded or not. The two signposts add none.
  EXPECT_EQ(lineCount(), 4);

  ASSERT_EQ(client->events.size(), 1);
  const CrashReportEvent& event = client->events[0];
  EXPECT_THAT(*event.message, MatchesRegex("sent - qx_log_test.cpp : .* : Line: [0-9]+ : Col: [0-9]+"));
  EXPECT_EQ(event.level, CrashReportLevel::error);
  EXPECT_EQ(event.tags.at("client.name"), "Unknown");
  // The signpost that asked for it travels as a breadcrumb of the next event, with its trace level
  // turned into debug.
  EXPECT_THAT(event.breadcrumbs,
              ElementsAre(testing::FieldsAre(CrashReportLevel::debug, "default", "kept", testing::_, "http",
                                             R"({"status": 401})"_json)));
  // Only the host name of the address is used; its port and path are dropped. The key, service and
  // project come from the info dictionary of the bundle.
  EXPECT_EQ(client->lastOptions.dsn, "https://key@api.staging.example/core/v4/reports/service/7");
  EXPECT_EQ(client->lastOptions.environment, "staging");
}

TEST_F(QXLogTest, AnExternalLoggerIsReplacedWithANoticeAndCanBeRemoved) {
  QXLog::setExternalLoggerHost("staging.example");
  QXLog::setExternalLoggerHost("api.example");
  // The first host is set silently, and only replacing it writes the notice.
  EXPECT_THAT(QXLog::logsContent(), EndsWith("ignore this message if this is intended\n"));
  EXPECT_EQ(lineCount(), 1);
  QXLog::error("sent", true);
  QXLog::disableExternalLogging();
  QXLog::error("not sent", true);
  EXPECT_EQ(client->events.size(), 1);
  EXPECT_THAT(client->lastOptions.dsn, testing::HasSubstr("@api.example/"));
  EXPECT_EQ(client->lastOptions.environment, "production");
}

TEST_F(QXLogTest, AHubKeepsTheLatestBreadcrumbsAndObeysItsFilter) {
  // With room for one breadcrumb, "old" is pushed out by "new". The filter drops an event by
  // returning an empty optional.
  CrashReportHub hub({.maxBreadcrumbs = 1, .beforeSend = [](CrashReportEvent event) {
                        return event.message == "dropped" ? std::nullopt : std::optional(event);
                      }});
  for (const char* message : {"old", "new"}) hub.addBreadcrumb({.message = message});
  for (const char* message : {"dropped", "sent"}) hub.capture({.message = message});
  ASSERT_EQ(client->events.size(), 1);
  EXPECT_THAT(client->events[0].breadcrumbs,
              ElementsAre(testing::Field(&CrashReportBreadcrumb::message, "new")));
}

}  // namespace
}  // namespace tavoro::foundation
