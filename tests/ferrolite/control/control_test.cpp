#include <cstdlib>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "ferrolite/control/ferrolite_error.h"
#include "ferrolite/control/ipc_ferrolite_service.h"
#include "ferrolite/control/ipc_helper.h"
#include "ferrolite/control/log.h"
#include "ferrolite/control/log_setup.h"
#include "ferrolite/control/tunnel_stand_in.h"
#include "ferrolite/control/wireguard_xpc_client.h"
#include "platform/xpc/service_address.h"
#include "platform/xpc/xpc_error.h"
#include "support/captured_log.h"
#include "support/captured_system_log.h"
#include "support/run_task.h"
#include "support/temporary_folder.h"
#include "support/test_clock.h"

namespace tavoro::ferrolite {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using namespace platform;
using namespace testing;

template <class E>
auto throwsError(E expected) {
  return Throws<Error>(Truly([expected](const Error& error) { return error.is(expected); }));
}

/// A home, a socket folder and an Info.plist of the test's own.
struct Control : Test {
  Control() { ::setenv("XDG_STATE_HOME", folder.path().c_str(), 1); }

  const test::TemporaryFolder folder;
  const std::filesystem::path logFile = folder / "tavorovpn/Logs/Split tunneling-Extension.log";
  const DependencyScope sockets = overrideDependency<XPCServiceFolderKey>(folder / "run");
  const DependencyScope bundle =
      overrideDependency<MainBundleKey>({folder.path(), std::nullopt, {{"TeamIdentifierPrefix", "T."}}});
  const test::CapturedLog captured;
};

TEST_F(Control, AnInfoPlistWithoutTheNamesStopsTheProcess) {
  const auto with = [](const nlohmann::json& value) {
    return Bundle("/", {}, {{"NetworkExtension", value}});
  };
  EXPECT_EQ(IPCHelper::extensionMachServiceName(with({{"NEMachServiceName", "name"}})), "name");
  for (const Bundle& broken : {Bundle::main(), with("text"), with({{"NEMachServiceName", 1}})})
    EXPECT_DEATH(IPCHelper::extensionMachServiceName(broken),
                 "Mach service name is missing from the Info.plist");
  EXPECT_DEATH(IPCHelper::tunnelMachServiceName(with({})), "TeamIdentifierPrefix");
}

TEST_F(Control, LoggingFallsBackToTheSystemLogAlone) {
  const test::CapturedSystemLog systemLog;
  folder.write("tavorovpn/Logs", "a file in the folder's place");
  setupFerroliteLogging();
  ferroliteIPCLog("text");
  EXPECT_THAT(systemLog.values(),
              ElementsAre(FieldsAre("", "", SystemLogType::error,
                                    StartsWith("Failed to setup file logging for Split tunneling: ")),
                          FieldsAre("TAVORO-APP", "ipc", SystemLogType::info, "IPC | text | ")));
}

struct TunnelClient : Control {
  static std::string ask() { return test::run(dependency<TunnelInterfaceNameKey>()()); }

  const std::string serviceName = "T.group.tavorovpn.mac.WireGuard-Extension";
};

TEST_F(TunnelClient, LearnsTheNameFromTheStandInAndReleasesItsConnection) {
  const TunnelStandIn standIn("wg7");
  EXPECT_EQ(ask(), "wg7");
  EXPECT_THAT(captured.messages(), ElementsAre("XPC connection invalidated"));
}

TEST_F(TunnelClient, TellsTheFailuresApart) {
  const auto answering = [](XPCValue value) -> XPCListener::Delegate {
    return [value](XPCPeer peer) {
      std::move(peer).resume([value](XPCMessage) -> Task<std::optional<XPCValue>> { co_return value; });
    };
  };
  const std::tuple<XPCListener::Delegate, FerroliteError, std::vector<std::string>> cases[] = {
      {answering({}), FerroliteError::vpnInterfaceNotFound, {}},
      {answering(true), FerroliteError::xpcConnectionError, {"Failed to get XPC service proxy"}},
      {[](XPCPeer) {},
       FerroliteError::xpcConnectionError,
       {"XPC proxy error: The other side closed the connection"}},
      {nullptr,
       FerroliteError::xpcConnectionError,
       {"XPC proxy error: " + xpcSocketPath(serviceName).native() + ": No such file or directory"}},
  };
  for (const auto& [delegate, error, lines] : cases) {
    const test::CapturedLog errors(logging::Level::error);
    std::optional<XPCListener> service;
    if (delegate) service.emplace(serviceName, delegate);
    EXPECT_THAT(ask, throwsError(error));
    EXPECT_EQ(errors.messages(), lines);
  }
}

TEST_F(TunnelClient, ACancellationEndsTheWaitForASilentService) {
  const test::Recorder<std::shared_ptr<XPCPeer>> ignored;
  const XPCListener service(serviceName,
                            [ignored](XPCPeer peer) { ignored(std::make_shared<XPCPeer>(std::move(peer))); });
  const test::Recorder<Result<std::string>> outcome;
  const TaskHandle task = spawn([outcome]() -> Task<void> {
    WireguardXPCClient client;
    outcome(co_await resultOf(client.getInterfaceName()));
  });
  ignored.waitForFirst();
  task.cancel();
  EXPECT_EQ(outcome.waitForFirst(), failure(CancellationError{}));
}

/// This program is signed, so the service takes its connections.
struct ControlService : Control {
  static std::shared_ptr<IPCFerroliteService> start() {
    auto started = std::make_shared<IPCFerroliteService>("control", ferroliteIPCLog);
    started->startListener();
    return started;
  }

  static std::optional<std::string> logsOver(XPCConnection& connection) {
    const std::optional<Data> logs = test::run(ProviderCommunicationProxy(connection).getLogs());
    return logs ? std::optional(std::string(asText(*logs))) : std::nullopt;
  }

  static std::optional<std::string> logs() {
    XPCConnection connection("control");
    return logsOver(connection);
  }

  static void connect(const FileDescriptor& client) {
    sockaddr_un address{.sun_family = AF_UNIX};
    xpcSocketPath("control").native().copy(address.sun_path, sizeof address.sun_path - 1);
    checkSystemCall(::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address),
                    "connect");
  }

  static FileDescriptor connectAndSend(std::string_view bytes) {
    FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM, 0));
    connect(client);
    EXPECT_EQ(::write(client.get(), bytes.data(), bytes.size()), std::ssize(bytes));
    return client;
  }

  void waitForCount(std::string_view text, std::size_t count) const {
    test::waitUntil([&] { return captured.count(text) >= count; });
  }

  const std::string getLogsRequest{asText(encodeXPCMessage({"getLogs:"}))};
};

TEST_F(ControlService, HandsOutTheLogUpToTheRequestItselfAsValidUTF8) {
  const test::CapturedSystemLog systemLog;
  setupFerroliteLogging();
  const auto service = start();
  log.debug("/usr/bin/{}", "\xff");
  EXPECT_THAT(logs(),
              Optional(AllOf(HasSubstr(" | IPC | Starting XPC listener for mach service control | \r\n"),
                             HasSubstr(" | DEBUG |  | /usr/bin/\uFFFD | \r\n"),
                             EndsWith("Got getLogs XPC request for split tunneling | \r\n"))));
  EXPECT_EQ(std::get<3>(systemLog.waitForFirst()),
            "Split tunneling logging configured with file: " + logFile.native());
}

TEST_F(ControlService, ServesTheLogAlsoRightAfterTheRequestsOwnLineRotatesIt) {
  setupFerroliteLogging();
  const auto service = start();
  const std::string filler(1000, 'x');
  while (std::filesystem::file_size(logFile) <= 102400) {
    log.info("{}", filler);
    logging::flushLog();
  }
  const std::string request = "Got getLogs XPC request for split tunneling | \r\n";
  const std::optional<std::string> archived = logs();
  EXPECT_THAT(archived, Optional(AllOf(HasSubstr(" | IPC | Starting XPC listener for mach service control"),
                                       HasSubstr(filler + " | \r\n"), EndsWith(request))));

  const std::optional<std::string> both = logs();
  ASSERT_TRUE(archived && both);
  EXPECT_THAT(*both, StartsWith(*archived));
  EXPECT_THAT(both->substr(archived->size()), EndsWith(request));
  EXPECT_EQ(captured.count("Error reading split tunneling logs: "), 0);
}

TEST_F(ControlService, AnswersWithNothingWhereItHasNothing) {
  const auto service = start();
  XPCConnection connection("control");
  ProviderCommunicationProxy proxy(connection);
  EXPECT_EQ(logsOver(connection), std::nullopt);
  EXPECT_EQ(captured.count("Error reading split tunneling logs: "), 1);
  EXPECT_FALSE(std::filesystem::exists(logFile));

  EXPECT_THAT(
      [&] {
        test::run(connection.call({"setConfigData:completionHandler:", {true}}));
      },
      throwsError(XPCError::unsupportedMethod));
  EXPECT_FALSE(test::run(proxy.setCredentials("user", "secret")));
  EXPECT_FALSE(test::run(proxy.setConfigData({1})));
  EXPECT_EQ(test::run(proxy.getInterfaceName()), std::nullopt);
  EXPECT_EQ(captured.count("This is just a placeholder! Add `"), 3);
}

TEST_F(ControlService, EachClientReplacesTheLastAlsoAfterAReplacedOneHasEnded) {
  const auto service = start();
  XPCConnection clients[] = {XPCConnection("control"), XPCConnection("control"), XPCConnection("control")};
  logsOver(clients[0]);
  for (const std::size_t next : {1, 2}) {
    logsOver(clients[next]);
    waitForCount("XPC invalidated for mach service control", next);
    EXPECT_THAT([&] { logsOver(clients[next - 1]); }, throwsError(XPCError::connectionInterrupted));
  }
}

TEST_F(ControlService, ServesOnlyAProgramThatRunsWithItsOwnSignature) {
  const auto service = start();
  for (const auto& [name, value] : {std::pair("folder", folder.path().c_str()),
                                    {"unsignedPeer", CONNECTING_PEER},
                                    {"sign", SIGN_PROGRAM},
                                    {"ourKey", SIGNING_KEY},
                                    {"ourCertificates", SIGNING_CERTIFICATES}})
    ::setenv(name, value, 1);
  const std::string prelude = R"(
    set -e; cd "$folder"; cp "$unsignedPeer" peer; cp "$ourCertificates" ours.pem
    signAsUs() { "$sign" "$ourKey" ours.pem "$1"; }
    newKey() {
      openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc -subj "/CN=Tavoro local build" \
        -keyout other.key -out other.pem 2>/dev/null
    }
  )";
  const auto run = [&](const std::string& commands) {
    return WEXITSTATUS(std::system((prelude + commands).c_str()));
  };
  EXPECT_EQ(run("signAsUs peer; signAsUs peer; ./peer run/control"), 0);

  const auto refusal = [](const std::string& reason) -> Matcher<std::vector<std::string>> {
    return IsSupersetOf({MatchesRegex("Code signing error occurred while verifying pid [0-9]+: " + reason),
                         MatchesRegex("Rejecting XPC connection\\.")});
  };
  const Matcher<std::vector<std::string>> mismatch =
      Contains(MatchesRegex("Refusing XPC connection with pid [0-9]+: code signature does not match"));
  const std::pair<std::string, Matcher<std::vector<std::string>>> cases[] = {
      {"./peer run/control", refusal(R"(The program is not signed \(1\))")},
      {"cp peer signed; signAsUs signed; ./peer run/control signed peer", refusal(".* not signed .*")},
      {"signAsUs peer; sed -i s/GCC:/gcc:/ peer; ./peer run/control", refusal(".* altered .*")},
      {R"(printf '\377\377\377\377TAVORO-SIGNED-V1' >>peer; ./peer run/control)", refusal(".* malformed .*")},
      {"newKey; \"$sign\" other.key other.pem peer; ./peer run/control", mismatch},
      {"newKey; cat ours.pem >>other.pem; \"$sign\" other.key other.pem peer; ./peer run/control", mismatch},
      {R"(openssl cms -sign -binary -nocerts -outform DER -inkey "$ourKey" -signer ours.pem -in peer -out cms
          python3 -c 'c = open("cms", "rb").read(); open("peer", "ab").write(c + len(c).to_bytes(4, "big"))'
          printf TAVORO-SIGNED-V1 >>peer; ./peer run/control)",
       refusal("codeSigningCertificates: no certificates found")},
  };
  for (const auto& [commands, lines] : cases) {
    const test::CapturedLog refusals;
    EXPECT_EQ(run(commands), 1) << commands;
    EXPECT_THAT(refusals.messages(), lines) << commands;
  }
}

TEST_F(ControlService, ASecondInstanceFailsWithoutDisturbingTheFirstAndALaterOneTakesOver) {
  const auto first = start();
  EXPECT_THAT(start, throwsError(XPCError::serviceInUse));
  EXPECT_NO_THROW(logs());

  folder.write("run/killed", "what a killed listener left");
  EXPECT_NO_THROW(XPCListener("killed", [](XPCPeer) {}));
  EXPECT_FALSE(std::filesystem::exists(folder / "run/killed"));
}

TEST_F(ControlService, DropsAClientThatSendsWhatIsNoMessage) {
  const auto service = start();
  std::size_t dropped = 0;
  for (const std::string& bytes : {"\0\0\0\2\7\7"s, "\xff\xff\xff\xff"s, "GET / HTTP/1.1\r\n"s}) {
    const FileDescriptor client = connectAndSend(bytes);
    waitForCount("XPC connection interrupted for mach service control", ++dropped);
  }
  connectAndSend(getLogsRequest.substr(0, 7));
  waitForCount("XPC connection interrupted for mach service control", ++dropped);
  EXPECT_NO_THROW(logs());
}

TEST_F(ControlService, AClientThatStallsOrNeverReadsHoldsUpNobody) {
  const std::string text(4'000'000, 'x');
  folder.write(logFile, text);
  const auto service = start();
  const FileDescriptor stalled = connectAndSend(getLogsRequest.substr(0, 7));
  const FileDescriptor deaf = connectAndSend(getLogsRequest + getLogsRequest + getLogsRequest);
  captured.waitForMessage("Got getLogs");

  EXPECT_TRUE(logs() == text);
  waitForCount("XPC invalidated", 3);
  EXPECT_EQ(captured.count("Got getLogs"), 2) << "read on although the first reply was never taken";
}

TEST_F(Control, AListenerOutOfDescriptorsRestsAndRecovers) {
  const auto clock = std::make_shared<test::TestClock>();
  const auto scope = overrideDependency<ContinuousClockKey>(clock);
  const test::Recorder<pid_t> accepted;
  const XPCListener listener("control", [accepted](XPCPeer peer) { accepted(peer.processIdentifier()); });
  const FileDescriptor clients[] = {FileDescriptor(::socket(AF_UNIX, SOCK_STREAM, 0)),
                                    FileDescriptor(::socket(AF_UNIX, SOCK_STREAM, 0))};
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const rlimit exhausted{0, limit.rlim_max};
  ::setrlimit(RLIMIT_NOFILE, &exhausted);
  for (const FileDescriptor& client : clients) ControlService::connect(client);
  clock->waitForAlarms(1);
  ::setrlimit(RLIMIT_NOFILE, &limit);

  clock->advance(1s);
  EXPECT_THAT(accepted.waitFor(2), Each(::getpid()));
}

TEST(XPCMessage, IsReadBackWholeOrNotAtAllAndDamageNeverMisleadsTheReader) {
  const XPCMessage message{"name:", {XPCValue(), false, true, "t\0xt"s, Data{0, 255}}};
  const Data bytes = encodeXPCMessage(message);
  EXPECT_EQ(decodeXPCMessage(bytes).value().value().message, message);

  for (std::size_t at = 0; at < bytes.size(); ++at) {
    EXPECT_FALSE(decodeXPCMessage(std::span(bytes).first(at)).value());
    for (const int value : {0, 1, 3, 4, 5, 0x7f, 0xff}) {
      Data damaged = bytes;
      damaged[at] = value;
      const auto decoded = decodeXPCMessage(damaged).value_or(std::nullopt);
      if (!decoded) continue;
      damaged.resize(decoded->length);
      EXPECT_EQ(encodeXPCMessage(decoded->message), damaged);
    }
  }
  EXPECT_THAT(
      [] {
        encodeXPCMessage({"", {Data(maxXPCMessageLength)}});
      },
      throwsError(XPCError::messageTooLong));
}

}  // namespace
}  // namespace tavoro::ferrolite
