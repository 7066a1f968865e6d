#include <algorithm>
#include <chrono>

#include <gmock/gmock.h>
#include <sys/socket.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"

// The extension as a program: its start, its stop, the tunnel's comings and goings, and its control service.
namespace tavoro::test {
namespace {

using testing::HasSubstr;

void expectOneLineAndFailure(Process& program, const std::string& naming) {
  const int status = program.wait();
  const std::string errors = program.errors();
  EXPECT_TRUE(status > 0 && status < 128) << status;
  EXPECT_THAT(errors, HasSubstr(naming));
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
}

LAB_TEST(Lifecycle, AStopResetsClaimedFlowsSparesDeclinedOnesAndRestoresTheNetwork) {
  lab("tunnel-up full");
  shell(
      "iptables -t mangle -A OUTPUT -p tcp --dport 9 -j DROP; iptables -t security -A OUTPUT -p udp --dport "
      "9 -j DROP");
  const std::string before = networkState();
  for (const int signal : {SIGTERM, SIGINT}) {
    Extension extension({"exclusion", {}, {otherServer4}});
    const Connection claimed = Connection::to(otherServer4);
    const Connection declined = Connection::to(server4);
    const Socket server = Socket::server(SOCK_DGRAM, otherServer4);
    const Socket idle(SOCK_DGRAM, server.local());
    EXPECT_EQ(routeOfDatagram(idle, server), "eth0");

    EXPECT_EQ(extension.stop(signal), 0);
    EXPECT_EQ(networkState(), before);
    EXPECT_TRUE(claimed.application.isReset());
    EXPECT_TRUE(claimed.server.isReset());
    EXPECT_TRUE(declined.works());
    EXPECT_EQ(routeOfDatagram(idle, server), "wg0");
    EXPECT_THAT(extension.log(), HasSubstr("Stopping proxy provider with reason: "));
  }
}

LAB_TEST(Lifecycle, AfterAKillFlowsTakeTheirNormalRouteAndTheNextStartClearsUp) {
  lab("tunnel-up full");
  const std::string before = networkState();
  const ExtensionSettings settings{"exclusion", {thisProgram()}};
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket survivor(SOCK_DGRAM, server.local());
  for (int round = 0; round < 5; ++round) {
    Extension extension(settings);
    const Connection claimed = Connection::to(server4);
    EXPECT_EQ(routeOfDatagram(survivor, server), "eth0");
    extension.stop(SIGKILL);
    EXPECT_TRUE(claimed.application.isReset());
    EXPECT_TRUE(claimed.server.isReset());
    for (const std::string& address : {server4, server6}) {
      EXPECT_EQ(routeOfTCP(address), "wg0");
      EXPECT_EQ(routeOfUDP(address), "wg0");
    }
    EXPECT_EQ(routeOfDatagram(survivor, server), "wg0");
  }
  EXPECT_EQ(Extension(settings).stop(), 0);
  EXPECT_EQ(networkState(), before);
}

LAB_TEST(Lifecycle, SaysThatItWaitsForTheTunnelAndCanBeStoppedMeanwhile) {
  const std::string before = networkState();
  const auto waitForNotice = [](Extension& extension) {
    eventually("the notice", [&] { return extension.process().errors().contains("waiting for the tunnel"); });
    extension.waitForLog("Waiting for VPN interface wg0");
  };
  const ExtensionSettings settings{"exclusion", {thisProgram()}};
  Extension impatient(settings, Extension::Start::doNotWait);
  waitForNotice(impatient);
  EXPECT_EQ(impatient.stop(), 0);
  EXPECT_EQ(networkState(), before);

  Extension extension(settings, Extension::Start::doNotWait);
  waitForNotice(extension);
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(routeOfUDP(server4), "eth0");
  lab("tunnel-up full");
  extension.waitUntilReady();
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(routeOfUDP(server6), "eth0");
  EXPECT_EQ(routeOfDownload({"curl", "-sS"}, server4), "wg0");
}

LAB_TEST(Lifecycle, OutlastsATunnelThatIsBackWithinFiveSeconds) {
  lab("tunnel-up narrow");
  const Extension extension({"inclusion", {thisProgram()}});
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket survivor(SOCK_DGRAM, server.local());
  EXPECT_EQ(routeOfDatagram(survivor, server), "wg0");

  // The new device is made beforehand, since on a busy machine wg-quick can take longer than five seconds.
  shell(R"(ip link add next type wireguard || wireguard-go next
           wg showconf wg0 | grep -v ListenPort | wg setconf next /dev/stdin
           ip address add 198.51.100.2/24 dev next; ip address add 2001:db8:7::2/64 dev next
           ip link delete wg0)");
  extension.waitForLog("VPN interface wg0 is no longer available, starting 5 seconds timeout...");
  shell("ip link set next name wg0 up");
  extension.waitForLog("VPN interface timeout task error: ");
  EXPECT_EQ(routeOfTCP(server4), "wg0");
  EXPECT_EQ(routeOfUDP(server6), "wg0");
  EXPECT_EQ(routeOfDatagram(survivor, server), "wg0");
}

LAB_TEST(Lifecycle, HoldsListedTrafficBackWhileTheTunnelIsAwayAndStepsAsideAfterFiveSeconds) {
  const std::string before = networkState();
  lab("tunnel-up narrow");
  Extension extension({"inclusion", {thisProgram()}});
  const Connection claimed = Connection::to(server4);
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  const Socket server = Socket::server(SOCK_DGRAM, server4);

  const auto loss = std::chrono::steady_clock::now();
  shell("ip link delete wg0");
  Socket(SOCK_DGRAM, server.local()).sendTo(server.local(), "must not leak");
  EXPECT_FALSE(Socket(SOCK_STREAM, listener.local()).connect(listener.local()));

  extension.waitForLog("Stopping proxy provider with reason: providerFailed");
  EXPECT_GE(std::chrono::steady_clock::now() - loss, std::chrono::seconds(5));
  EXPECT_TRUE(claimed.application.isReset());
  eventually("the rules to go", [&] { return networkState() == before; });
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(routeOfDatagram(Socket(SOCK_DGRAM, server.local()), server), "eth0");
  EXPECT_TRUE(extension.process().isRunning());
}

/// Under strict reverse-path filtering, which the answers' routes must follow to the new cable.
LAB_TEST(Lifecycle, NewFlowsFollowACableThatIsReplaced) {
  shell("sysctl -qw net.ipv4.conf.{all,default,eth0}.rp_filter=1");
  lab("tunnel-up full");
  const Extension extension({"exclusion", {thisProgram()}});
  shell("ip link delete eth0");
  extension.waitForLog("Internet interface is nil, ignoring update.");
  lab("cable eth1 1");
  extension.waitForLog("Internet interface set to eth1");
  for (const std::string& address : {server4, server6}) {
    EXPECT_EQ(routeOfTCP(address), "eth1");
    EXPECT_EQ(routeOfUDP(address), "eth1");
  }
}

LAB_TEST(Lifecycle, BadInputGetsOneClearLineAndLeavesTheNetworkAsItWas) {
  lab("tunnel-up full");
  const std::string before = networkState();
  const std::string program = builtProgram("ferrolite-extension");
  const TemporaryFolder folder;
  const std::string good = folder.write("good.json", ExtensionSettings{"exclusion"}.json());
  const auto withFile = [&](const std::string& file) {
    return std::vector<std::string>{program, "--configuration", file, "--tunnel-interface", "wg0"};
  };
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{program}, "--configuration"},
      {withFile(folder / "missing.json"), "missing.json"},
      {withFile(folder.path()), folder.path()},
      {withFile(folder.write("empty.json", "")), "empty.json"},
      {withFile(folder.write("cut.json", R"({"ferroliteMode": "excl)")), "cut.json"},
      {withFile(folder.write("list.json", "[]")), "list.json"},
      {withFile(folder.write("deep.json", std::string(200'000, '['))), "deep.json"},
      {withFile(folder.write("modeless.json", "{}")), "ferroliteMode"},
      {withFile(folder.write("mode.json", R"({"ferroliteMode": "sideways"})")), "sideways"},
      {{"setpriv", "--bounding-set=-all", program, "--configuration", good, "--tunnel-interface", "wg0"},
       "root"},
      {{program, "--configuration", good}, "tunnel extension"},
  };
  for (const auto& [command, naming] : cases) {
    SCOPED_TRACE(naming);
    Process refused(command);
    expectOneLineAndFailure(refused, naming);
    EXPECT_EQ(networkState(), before);
  }

  const Extension first({"exclusion", {thisProgram()}});
  Process second(withFile(good));
  expectOneLineAndFailure(second, "already running");
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(Process({builtProgram("ferrolitectl"), "logs"}).wait(), 0);
}

LAB_TEST(Lifecycle, OnlyAnIntactSignedClientGetsTheLog) {
  lab("tunnel-up full");
  const Extension extension({"exclusion", {"/a", "/b"}});
  extension.waitForLog("initialised in exclusion mode");
  Process client({builtProgram("ferrolitectl"), "logs"});
  EXPECT_EQ(client.wait(), 0) << client.errors();
  EXPECT_THAT(client.output(),
              HasSubstr("with 2 excluded apps, 0 excluded IPs and internet interface eth0."));

  const TemporaryFolder folder;
  std::string altered = contentOf(builtProgram("ferrolitectl"));
  altered.at(altered.find("GCC: ")) = 'g';
  const std::filesystem::path copy = folder.write("ferrolitectl", altered);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  Process impostor({copy, "logs"});
  EXPECT_EQ(impostor.wait(), 1);
  EXPECT_EQ(impostor.output(), "");
  extension.waitForLog("Code signing error occurred while verifying pid " + std::to_string(impostor.id()));
  extension.waitForLog("Rejecting XPC connection.");
}

LAB_TEST(Lifecycle, SaysOnceAtStartWhatOfTheConfigurationItIgnores) {
  lab("tunnel-up full");
  Extension extension(Extension::Start::waitUntilReady,
                      R"({"ferroliteMode": "exclusion", "appIds": ["/usr/bin/curl"], "ips": ["1.2.3"]})");
  extension.waitForLog("initialised in exclusion mode with 0 excluded apps, 1 excluded IPs");
  const std::string errors = extension.process().errors();
  const std::string log = extension.log();
  for (const std::string warning : {R"(The unknown key "appIds" is ignored, and with it ["/usr/bin/curl"])",
                                    R"("ips" holds "1.2.3", which is not an IPv4 address)"}) {
    SCOPED_TRACE(warning);
    const std::string told = "ferrolite-extension: warning: " + warning;
    EXPECT_THAT(errors, HasSubstr(told));
    EXPECT_EQ(errors.find(told), errors.rfind(told));
    const std::size_t logged = log.find(warning);
    ASSERT_NE(logged, std::string::npos);
    const std::size_t line = log.rfind('\n', logged) + 1;
    EXPECT_THAT(log.substr(line, logged - line), HasSubstr(" | WARN  | "));
  }
}

TEST(Lifecycle, AMistakenArgumentIsNamed) {
  const std::string extension = builtProgram("ferrolite-extension");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{extension, "--bogus"}, "not expected: --bogus"},
      {{extension, "--configuration", "x.json", "--workers", "abc"}, "--workers: abc is not a whole number"},
      {{extension, "--configuration", "x.json", "--workers", "0"}, "--workers: Value 0 not in range 1 to"},
      {{builtProgram("ferrolitectl"), "lgos"}, R"(Unknown subcommand "lgos"; the subcommands are: logs)"},
  };
  for (const auto& [command, naming] : cases) {
    SCOPED_TRACE(naming);
    Process refused(command);
    expectOneLineAndFailure(refused, naming);
  }
}

TEST(Lifecycle, HelpAndVersionNeedNoPrivileges) {
  const std::string program = builtProgram("ferrolite-extension");
  EXPECT_THAT(shell("'" + program + "' --help"), HasSubstr("--tunnel-interface"));
  EXPECT_THAT(shell("'" + program + "' --version"), testing::ContainsRegex("[0-9]+\\.[0-9]+"));
}

}  // namespace
}  // namespace tavoro::test
