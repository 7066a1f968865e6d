#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/utsname.h>

#include "logging/collection/device_info.h"
#include "logging/collection/log_content.h"
#include "logging/collection/log_file_manager.h"
#include "logging/collection/redaction.h"
#include "logging/file_manager.h"
#include "platform/bundle/bundle.h"
#include "platform/error/error.h"
#include "platform/host/hardware.h"
#include "platform/host/process_info.h"
#include "support/captured_system_log.h"
#include "support/temporary_folder.h"

namespace tavoro::logging {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using platform::overrideDependency;
using platform::StoredLogEntry;
using platform::SystemLogScope;

std::string load(const LogContent& source) {
  const test::Recorder<std::string> texts;
  source.loadContent(texts);
  return texts.waitForFirst();
}

std::string header() {
  return "==> " + debugInfoString() + "\n";
}

TEST(LogContent, AFolderGivesItsReadableLogFilesOldestFirst) {
  const test::TemporaryFolder folder;
  folder.write("TavoroVPN.240101000000000_A-1.log", "archive");
  folder.write("TavoroVPN.log", "damaged \xff line");
  folder.write("TavoroVPN.log.copy", "copy");
  folder.write("TavoroVPN.1_unreadable.log/file", "");
  folder.write(".TavoroVPN.log", "hidden");
  folder.write("Other.log", "unrelated");
  EXPECT_EQ(load(AppLogContent(folder.path())), header() + "archive\ndamaged \uFFFD line\ncopy\n");
  EXPECT_EQ(load(AppLogContent(folder / "missing")), header());
}

TEST(LogContent, AFileOrAnExtensionWithoutTextGivesNoHeader) {
  const test::TemporaryFolder folder;
  EXPECT_EQ(load(FileLogContent(folder.write("log", "text"))), header() + "text");
  EXPECT_EQ(load(FileLogContent(folder / "missing")), "");

  struct Provider final : NetworkExtensionLogProvider {
    void fetchLogs(std::function<void(std::optional<std::string>)> completion) override { completion(text); }
    std::optional<std::string> text;
  };
  const auto provider = std::make_shared<Provider>();
  EXPECT_EQ(load(NELogContent(provider)), "");
  provider->text = "text";
  EXPECT_EQ(load(NELogContent(provider)), header() + "text");
}

TEST(LogContent, TheSystemLogGivesALineForEachEntryOrTheReasonWhyNot) {
  const auto scope = overrideDependency<platform::SystemLogStoreKey>(
      [](SystemLogScope wanted, std::optional<platform::Date> since) -> std::vector<StoredLogEntry> {
        if (wanted == SystemLogScope::system) throw Error::posix(EACCES);
        return {{"app", "S", since.value(), StoredLogEntry::Level::fault, "one"},
                {"app", "other", *since, StoredLogEntry::Level::info, "filtered"},
                {"app", "", *since + 1s, StoredLogEntry::Level::undefined, "two"}};
      });
  const auto filter = [](const StoredLogEntry& entry) { return entry.subsystem != "other"; };
  EXPECT_EQ(load(OSLogContent(SystemLogScope::currentProcess, platform::Date(1709647629.123s), filter)),
            header() + "app | S | 2024-03-05T14:07:09.123Z | FATAL | one\n" +
                "app |  | 2024-03-05T14:07:10.123Z | DEBUG | two\n");
  EXPECT_EQ(load(OSLogContent(SystemLogScope::system)), "Error collecting logs: Permission denied");
}

TEST(LogFileManager, UsesTheLaunchArgumentOnlyWhenItNamesAFolder) {
  const test::TemporaryFolder folder;
  const std::pair<std::vector<std::string>, std::filesystem::path> cases[] = {
      {{"app", "-LogDirectory", folder.path()}, folder.path()},
      {{"app", "-LogDirectory", folder.write("plain", "")}, userLogsFolder()},
      {{"app", "-LogDirectory", folder / "missing"}, userLogsFolder()},
      {{"app", "-LogDirectory"}, userLogsFolder()},
  };
  for (const auto& [arguments, expected] : cases) {
    const auto scope = overrideDependency<platform::LaunchArgumentsKey>(arguments);
    LogFileManagerImplementation().dump(arguments.back(), "dump.log");
    EXPECT_EQ(test::contentOf(expected / "dump.log"), arguments.back());
  }

  const test::CapturedSystemLog systemLog;
  LogFileManagerImplementation().dump("text", "dump.log/below a file");
  EXPECT_THAT(systemLog.values(),
              ElementsAre(FieldsAre("QXLogger", "LogFileManager", platform::SystemLogType::error,
                                    StartsWith("Error dumping logs to file: "))));
}

TEST(DeviceInfo, DescribesTheMachineByItsFirstBuiltInInterface) {
  const test::TemporaryFolder sysfs;
  const auto machine = overrideDependency<platform::SysfsRootKey>(sysfs.path());
  const auto bundle = overrideDependency<platform::MainBundleKey>(
      {sysfs.path(),
       std::nullopt,
       {{"CFBundleName", "App"}, {"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", 7}}});
  sysfs.write("class/net/bridge0/address", "02:00:00:00:00:01\n");
  utsname system{};
  ::uname(&system);
  EXPECT_EQ(debugInfoString(),
            std::string("pf=macOS; os=15.0.0; hw=") + system.machine + "; pd=App; vn=1.2 (); id=");

  sysfs.write("class/dmi/id/product_name", "Laptop 13\n");
  for (const std::string name : {"dock0", "eth0", "wlan0"}) {
    sysfs.write("class/net/" + name + "/address",
                name == "eth0" ? "00:1b:63:84:45:e6\n" : "02:00:00:00:00:02\n");
    sysfs.write("class/net/" + name + "/device/uevent", "");
  }
  std::filesystem::create_symlink("../../../bus/usb", sysfs / "class/net/dock0/device/subsystem");
  EXPECT_EQ(debugInfoString(),
            "pf=macOS; os=15.0.0; hw=Laptop 13; pd=App; vn=1.2 (); id=01A4BA6C-2AD5-5947-9459-19B44841FE5D");
}

TEST(Redaction, MasksAddressesInAnyText) {
  const std::string hostile(200'000, ':');
  const std::pair<std::string, std::string> cases[] = {
      {"192.168.1.20 1234.5.6.7", "192.168.*.* 1234.5.*.*"},
      {"fe80::1 FE80::1 12:30:45", "ip:v6:removed FEip:v6:removed ip:v6:removed"},
      {"e\u0301\U0001F600 \xff\xc3"
       "10.0.0.1 and 2001:db8::2",
       "e\u0301\U0001F600 \xff\xc3"
       "10.0.*.* and ip:v6:removed"},
      {hostile, hostile},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(maskIPs(text), masked);
}

TEST(Redaction, ReplacesTheLoginNameLiterally) {
  for (const auto& [name, redacted] :
       {std::pair("j.ö", "/home/<redacted> <redacted> jxö J.ö"), {"", "/home/j.ö j.ö jxö J.ö"}}) {
    const auto scope = overrideDependency<platform::UserNameKey>(name);
    EXPECT_EQ(redactingUsername("/home/j.ö j.ö jxö J.ö"), redacted);
  }
}

}  // namespace
}  // namespace tavoro::logging
