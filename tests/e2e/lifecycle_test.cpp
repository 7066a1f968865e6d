/*
 * Runs the extension as a program of its own and judges it from outside: by the interface a server
 * sees, by which connections are reset, by its log and notifications, and by the network's state
 * compared as text. A typical test brings a tunnel up, notes the state, starts an Extension, and
 * then probes with the route functions. The test program is often listed itself, so its own
 * sockets are the split traffic, while curl or wget can stand for the other side. The tests of
 * arguments, help and version run without a lab.
 */
#include <algorithm>
#include <chrono>
#include <iostream>

#include <gmock/gmock.h>
#include <sys/socket.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"

// The extension as a program: its start, its stop, the tunnel's comings and goings, and its control service.
namespace tavoro::test {
namespace {

using testing::HasSubstr;

// Waits first, so that the errors are complete when read. A status from 1 to 127 is the program's
// own refusal; 128 and above is how wait reports a signal, so a crash does not pass for one.
void expectOneLineAndFailure(Process& program, const std::string& naming) {
  const int status = program.wait();
  const std::string errors = program.errors();
  EXPECT_TRUE(status > 0 && status < 128) << status;
  EXPECT_THAT(errors, HasSubstr(naming));
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
}

LAB_TEST(Lifecycle, AStopResetsClaimedFlowsSparesDeclinedOnesAndRestoresTheNetwork) {
  lab("tunnel-up full");
  // These rules are in place before the state is noted, so a stop that swept away rules of others
  // would show up in the comparison.
  shell(
      "iptables -t mangle -A OUTPUT -p tcp --dport 9 -j DROP; iptables -t security -A OUTPUT -p udp --dport "
      "9 -j DROP");
  const std::string before = networkState();
  // Both signals are tried in one lab, so the second start also has to work after the first stop.
  for (const int signal : {SIGTERM, SIGINT}) {
    // Lists an address and no program, so that this one program can hold both a claimed
    // connection, to otherServer4, and a declined one, to server4.
    Extension extension({"exclusion", {}, {otherServer4}});
    const Connection claimed = Connection::to(otherServer4);
    const Connection declined = Connection::to(server4);
    const Socket server = Socket::server(SOCK_DGRAM, otherServer4);
    const Socket idle(SOCK_DGRAM, server.local());
    EXPECT_EQ(routeOfDatagram(idle, server), "eth0");

    EXPECT_EQ(extension.stop(signal), 0);
    EXPECT_EQ(networkState(), before);
    // Both ends must see the reset, so neither is left waiting on a connection that nothing
    // carries any more.
    EXPECT_TRUE(claimed.application.isReset());
    EXPECT_TRUE(claimed.server.isReset());
    EXPECT_TRUE(declined.works());
    // The same UDP socket went by eth0 while it was claimed. It must fall back to the tunnel
    // without being made again.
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
  // No round stops cleanly, so each start after the first meets what a kill has left.
  for (int round = 0; round < 5; ++round) {
    Extension extension(settings);
    const Connection claimed = Connection::to(server4);
    EXPECT_EQ(routeOfDatagram(survivor, server), "eth0");
    extension.stop(SIGKILL);
    EXPECT_TRUE(claimed.application.isReset());
    EXPECT_TRUE(claimed.server.isReset());
    for (const std::string& address : {server4, server6}) {
      // With the extension gone, the full tunnel takes everything again, although this program is
      // listed as excluded.
      EXPECT_EQ(routeOfTCP(address), "wg0");
      EXPECT_EQ(routeOfUDP(address), "wg0");
    }
    EXPECT_EQ(routeOfDatagram(survivor, server), "wg0");
  }
  // The state is compared only after one more start and a clean stop, not after the kills, which
  // give the extension no chance to tidy up.
  EXPECT_EQ(Extension(settings).stop(), 0);
  EXPECT_EQ(networkState(), before);
}

LAB_TEST(Lifecycle, SaysThatItWaitsForTheTunnelAndCanBeStoppedMeanwhile) {
  const std::string before = networkState();
  // The notice must reach both the standard error, for whoever started the program, and the log.
  const auto waitForNotice = [](Extension& extension) {
    eventually("the notice", [&] { return extension.process().errors().contains("waiting for the tunnel"); });
    extension.waitForLog("Waiting for VPN interface wg0");
  };
  const ExtensionSettings settings{"exclusion", {thisProgram()}};
  // There is no tunnel yet, so waiting for the extension to be ready would not end.
  Extension impatient(settings, Extension::Start::doNotWait);
  waitForNotice(impatient);
  EXPECT_EQ(impatient.stop(), 0);
  EXPECT_EQ(networkState(), before);

  Extension extension(settings, Extension::Start::doNotWait);
  waitForNotice(extension);
  // Without a tunnel this is just the laptop's normal route: waiting must not hold traffic up.
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(routeOfUDP(server4), "eth0");
  lab("tunnel-up full");
  extension.waitUntilReady();
  // Now eth0 does prove the split, since the full tunnel would otherwise take this traffic, as it
  // takes that of curl, which is not listed.
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(routeOfUDP(server6), "eth0");
  EXPECT_EQ(routeOfDownload({"curl", "-sS"}, server4), "wg0");
}

LAB_TEST(Lifecycle, OutlastsATunnelThatIsBackWithinFiveSeconds) {
  lab("tunnel-up narrow");
  const Extension extension({"inclusion", {thisProgram()}});
  // This socket pair is kept across the loss, to show that an old UDP flow recovers as well as new
  // ones.
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket survivor(SOCK_DGRAM, server.local());
  EXPECT_EQ(routeOfDatagram(survivor, server), "wg0");

  // The new device is made beforehand, since on a busy machine wg-quick can take longer than five seconds.
  shell(R"(ip link add next type wireguard || wireguard-go next
           wg showconf wg0 | grep -v ListenPort | wg setconf next /dev/stdin
           ip address add 198.51.100.2/24 dev next; ip address add 2001:db8:7::2/64 dev next
           ip link delete wg0)");
  // The countdown must have begun before the device returns, or the test would not show that it
  // can be outlasted.
  extension.waitForLog("VPN interface wg0 is no longer available, starting 5 seconds timeout...");
  // Gives the prepared device the lost one's name and brings it up in a single step, well within
  // the five seconds.
  shell("ip link set next name wg0 up");
  extension.waitForLog("VPN interface timeout task error: ");
  EXPECT_EQ(routeOfTCP(server4), "wg0");
  EXPECT_EQ(routeOfUDP(server6), "wg0");
  EXPECT_EQ(routeOfDatagram(survivor, server), "wg0");
}

/// A split, and the routes that it gives.
struct Split {
  std::string mode;
  std::string tunnel;  ///< of the lab's "tunnel-up"
  // The interface that traffic of listed programs must leave by, as interfaceOf names it.
  std::string listed;
  std::string unlisted;
};

// Exclusion takes listed programs out of a tunnel that carries the rest; inclusion puts only
// listed programs into one that otherwise carries little. Hence the two interfaces swap places.
const Split exclusion{"exclusion", "full", "eth0", "wg0"};
const Split inclusion{"inclusion", "narrow", "wg0", "eth0"};

/// A way for the tunnel to go away and come back, as a VPN client's reconnection does it: `remake` makes it
/// again, not yet up, and `back` brings it back at one moment.
struct Loss {
  // Only tells the cases apart in a failure's trace.
  std::string name;
  std::string away;
  std::string remake;
  std::string back;
};

// The configuration is saved first, as it goes with the device. Where the kernel cannot make a
// WireGuard device, wireguard-go does.
const Loss deletion{"deleted and made again",
                    "wg showconf wg0 | grep -v ListenPort >/run/lab/wg0.saved; ip link delete wg0",
                    R"(ip link add wg0 type wireguard || wireguard-go wg0; wg setconf wg0 /run/lab/wg0.saved
                       ip address add 198.51.100.2/24 dev wg0; ip address add 2001:db8:7::2/64 dev wg0)",
                    "ip link set wg0 up"};
// Nothing has to be made again here. Linux drops a device's IPv6 addresses when it is set down but
// keeps the IPv4 ones, so only the IPv6 address is added back.
const Loss setDown{"set down and up", "ip link set wg0 down", "",
                   "ip link set wg0 up; ip address add 2001:db8:7::2/64 dev wg0"};

/// The lab's full tunnel also takes the default routes of wg-quick's table back.
std::string bringBack(const Loss& loss, const Split& split) {
  if (split.tunnel != "full") return loss.back;
  // Routes through a device vanish when it is deleted or set down. Without these two, the full
  // tunnel would be up but carry no default traffic, and the state at the end would differ from
  // that at the start.
  return loss.back +
         "; ip route add default dev wg0 table 51820; ip -6 route add default dev wg0 table 51820";
}

/// Waits until the provider has stepped aside.
void waitUntilSteppedAside(Extension& extension) {
  extension.waitForNotification("STATUS=Not splitting");
}

void waitUntilSplitting(Extension& extension) {
  extension.waitForNotification("STATUS=Splitting traffic");
}

LAB_TEST(Lifecycle,
         HoldsListedTrafficBackWhileTheTunnelIsAwayStepsAsideAfterFiveSecondsAndSplitsOnceItIsBack) {
  using namespace std::chrono_literals;
  // Every mode meets every kind of loss, each in a fresh tunnel that the end of the loop takes
  // down.
  const std::pair<Split, Loss> cases[] = {
      {inclusion, deletion}, {inclusion, setDown}, {exclusion, deletion}, {exclusion, setDown}};
  for (const auto& [split, loss] : cases) {
    SCOPED_TRACE(split.mode + ", " + loss.name);
    lab("tunnel-up " + split.tunnel);
    const std::string before = networkState();
    // Lists this program and curl but not wget, so that later downloads can check both halves of
    // the split.
    Extension extension({split.mode, {thisProgram(), installedProgram("curl")}});
    const Connection claimed = Connection::to(server4);
    const Socket listener = Socket::server(SOCK_STREAM, server4);
    const Socket server = Socket::server(SOCK_DGRAM, server4);
    const Socket survivor(SOCK_DGRAM, server.local());
    EXPECT_EQ(routeOfDatagram(survivor, server), split.listed);

    // Read before the loss, so the time measured cannot come out shorter than the extension's own
    // five seconds.
    const auto lost = std::chrono::steady_clock::now();
    shell(loss.away);
    // Only inclusion promises listed programs the tunnel, so only there must their traffic be held
    // back and not slip out by eth0.
    if (split.mode == "inclusion") {
      // A leak would show later: this datagram would be the first that `server` reads in the next
      // exchange, and its answer would go to this socket's address, leaving the survivor without
      // one.
      Socket(SOCK_DGRAM, server.local()).sendTo(server.local(), "must not leak");
      EXPECT_FALSE(Socket(SOCK_STREAM, listener.local()).connect(listener.local()));
    }
    waitUntilSteppedAside(extension);
    EXPECT_GE(std::chrono::steady_clock::now() - lost, 5s);
    extension.waitForLog("Stopping proxy provider with reason: providerFailed");
    extension.waitForLog("Split tunnelling is off");
    EXPECT_THAT(extension.log(), HasSubstr("| WARN  |  | Split tunnelling is off"));
    // The end that can still be reached is reset: the relay's own connection went by the tunnel in inclusion,
    // and in exclusion the application's address may have gone with it.
    EXPECT_TRUE((split.mode == "inclusion" ? claimed.application : claimed.server).isReset());
    // With the provider aside and the tunnel gone, listed traffic takes the normal route in either
    // mode. In inclusion this is the very traffic that was held back a moment ago.
    EXPECT_EQ(routeOfTCP(server4), "eth0");
    EXPECT_EQ(routeOfDatagram(survivor, server), "eth0");
    // The next provider must already be waiting before the tunnel returns, or its start would
    // count in the time measured below.
    eventually("the new provider to wait",
               [&] { return extension.process().errors().contains("waiting for the tunnel interface wg0"); });

    shell(loss.remake);
    // The clock starts after the device is made, which can be slow, but before it is brought up.
    const auto back = std::chrono::steady_clock::now();
    shell(bringBack(loss, split));
    waitUntilSplitting(extension);
    const auto taken = std::chrono::steady_clock::now() - back;
    std::cout << "The split was back " << std::chrono::duration<double>(taken).count()
              << " s after the tunnel\n";
    // Sanitizers slow the program down, so such a build gets five times as long.
    EXPECT_LT(taken, isSanitized ? 10s : 2s);
    for (const std::string& address : {server4, server6}) {
      EXPECT_EQ(routeOfTCP(address), split.listed);
      EXPECT_EQ(routeOfUDP(address), split.listed);
      EXPECT_EQ(routeOfDownload({"curl", "-sS"}, address), split.listed);
      EXPECT_EQ(routeOfDownload({"wget", "-qO-"}, address), split.unlisted);
    }
    // The UDP pair from before the loss has now gone by the listed route, by eth0, and by the
    // listed route again.
    EXPECT_EQ(routeOfDatagram(survivor, server), split.listed);
    extension.waitForLog("Split tunnelling is back on");
    EXPECT_THAT(extension.log(), HasSubstr("| INFO  |  | Split tunnelling is back on"));
    EXPECT_EQ(extension.stop(), 0);
    EXPECT_EQ(networkState(), before);
    lab("tunnel-down");
  }
}

/// Each loss starts a provider, and it and the next must leave nothing behind.
LAB_TEST(Lifecycle, TenLossesOfTheTunnelLeaveNothingBehind) {
  lab("tunnel-up narrow");
  Extension extension({"inclusion", {thisProgram()}});
  const auto loseAndRegain = [&] {
    shell(setDown.away);
    waitUntilSteppedAside(extension);
    // The two commands are joined without a separator, which works because `remake` is empty for
    // this loss. A loss with a command there would need one.
    shell(setDown.remake + setDown.back);
    waitUntilSplitting(extension);
    EXPECT_EQ(routeOfTCP(server4), "wg0");
    EXPECT_EQ(routeOfUDP(server6), "wg0");
  };
  // The first loss comes before the measurements, so that what is set up only once is not taken
  // for a leak.
  loseAndRegain();
  const std::string state = networkState();
  const Usage before(extension);
  // Nine more rounds, 2 to 10, make ten losses in all.
  for (int loss = 2; loss <= 10; ++loss) loseAndRegain();
  EXPECT_EQ(networkState(), state);
  // Descriptors may be closed a little after the split is back, so the count is polled and not
  // read once.
  eventually("the descriptors to be closed",
             [&] { return Usage(extension).descriptors <= before.descriptors; });
  // Memory is held to a margin of 4 << 20 bytes, 4 MiB, and not to the exact figure.
  expectMemoryWithin(4 << 20, before, extension);
  std::cout << "From " << before.memory / 1024 << " to " << Usage(extension).memory / 1024 << " KiB\n";
}

/// Its own routing rules and routes are no change of the network path, or it would start a provider again at
/// once.
LAB_TEST(Lifecycle, WithNoWayOutBesideTheTunnelWaitsForTheNetworkToChange) {
  lab("tunnel-up full");
  // Leaves excluded traffic no interface to go out by, although the tunnel itself is up.
  shell("ip route delete default; ip -6 route delete default");
  Extension extension({"exclusion", {thisProgram()}});
  extension.waitForNotification(
      "STATUS=Not splitting: the provider stepped aside, and a new one starts when the "
      "network changes");
  // Counts the log's start lines. Each search begins one past the last match, or it would find the
  // same line for ever.
  const auto startsOfProviders = [&] {
    const std::string log = extension.log();
    std::size_t count = 0;
    for (auto at = log.find("Starting proxy provider."); at != std::string::npos;
         at = log.find("Starting proxy provider.", at + 1))
      ++count;
    return count;
  };
  // One start only: the provider stepped aside and no other was tried while the network stayed the
  // same.
  EXPECT_EQ(startsOfProviders(), 1);
  lab("cable eth1 1");
  waitUntilSplitting(extension);
  EXPECT_EQ(routeOfTCP(server4), "eth1");
  EXPECT_EQ(routeOfDownload({"wget", "-qO-"}, server4), "wg0");
  // The new cable is the one change that counts, so it must bring exactly one more start.
  EXPECT_EQ(startsOfProviders(), 2);
}

/// Under strict reverse-path filtering, which the answers' routes must follow to the new cable.
LAB_TEST(Lifecycle, NewFlowsFollowACableThatIsReplaced) {
  // bash expands the braces into three settings. Interfaces made later inherit `default`, while
  // eth0 already exists and has to be named.
  shell("sysctl -qw net.ipv4.conf.{all,default,eth0}.rp_filter=1");
  lab("tunnel-up full");
  const Extension extension({"exclusion", {thisProgram()}});
  shell("ip link delete eth0");
  // The loss has to be noticed before the new cable comes, so that the extension passes through
  // having no interface at all.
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
  // A valid file, so that the cases using it can fail only for the reason they are meant to show.
  const std::string good = folder.write("good.json", ExtensionSettings{"exclusion"}.json());
  const auto withFile = [&](const std::string& file) {
    return std::vector<std::string>{program, "--configuration", file, "--tunnel-interface", "wg0"};
  };
  // Each command comes with a text that its one line must contain. The 200,000 open brackets would
  // exhaust the stack of a parser that recurses without a limit, and that crash would fail the
  // status check. setpriv empties the capability bounding set, so the program lacks the privileges
  // even when root starts it.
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

  // A second start must be refused without harm to the first, which afterwards still has to split
  // traffic and serve its log.
  const Extension first({"exclusion", {thisProgram()}});
  Process second(withFile(good));
  expectOneLineAndFailure(second, "already running");
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(Process({builtProgram("ferrolitectl"), "logs"}).wait(), 0);
}

LAB_TEST(Lifecycle, OnlyAnIntactSignedClientGetsTheLog) {
  lab("tunnel-up full");
  // The two paths need not exist; they only have to be counted, as the log line below shows.
  const Extension extension({"exclusion", {"/a", "/b"}});
  extension.waitForLog("initialised in exclusion mode");
  Process client({builtProgram("ferrolitectl"), "logs"});
  EXPECT_EQ(client.wait(), 0) << client.errors();
  EXPECT_THAT(client.output(),
              HasSubstr("with 2 excluded apps, 0 excluded IPs and internet interface eth0."));

  const TemporaryFolder folder;
  std::string altered = contentOf(builtProgram("ferrolitectl"));
  // Changes one letter of the text a compiler leaves in the binary, so the copy runs as before but
  // is no longer the same file. If the text were absent, `at` would throw and not alter some other
  // byte.
  altered.at(altered.find("GCC: ")) = 'g';
  const std::filesystem::path copy = folder.write("ferrolitectl", altered);
  // The copy was written as plain data and needs the right to be executed.
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  Process impostor({copy, "logs"});
  // The impostor must fail by itself and print nothing of the log. Its id stays available after it
  // has ended, to find the extension's line about it.
  EXPECT_EQ(impostor.wait(), 1);
  EXPECT_EQ(impostor.output(), "");
  extension.waitForLog("Code signing error occurred while verifying pid " + std::to_string(impostor.id()));
  extension.waitForLog("Rejecting XPC connection.");
}

LAB_TEST(Lifecycle, SaysOnceAtStartWhatOfTheConfigurationItIgnores) {
  lab("tunnel-up full");
  Extension extension(Extension::Start::waitUntilReady,
                      R"({"ferroliteMode": "exclusion", "appIds": ["/usr/bin/curl"], "ips": ["1.2.3"]})");
  // The path under the unknown key is not counted, which gives 0 apps, whereas the malformed
  // address still counts as 1 IP.
  extension.waitForLog("initialised in exclusion mode with 0 excluded apps, 1 excluded IPs");
  const std::string errors = extension.process().errors();
  const std::string log = extension.log();
  for (const std::string warning : {R"(The unknown key "appIds" is ignored, and with it ["/usr/bin/curl"])",
                                    R"("ips" holds "1.2.3", which is not an IPv4 address)"}) {
    SCOPED_TRACE(warning);
    const std::string told = "ferrolite-extension: warning: " + warning;
    EXPECT_THAT(errors, HasSubstr(told));
    // The first and the last occurrence are the same one, so the warning was given once.
    EXPECT_EQ(errors.find(told), errors.rfind(told));
    const std::size_t logged = log.find(warning);
    // An assertion, because the position is used below and would be meaningless if nothing was
    // found.
    ASSERT_NE(logged, std::string::npos);
    // Finds the start of the line that holds the warning. On the log's first line rfind gives
    // npos, and adding 1 wraps it to 0, the right start.
    const std::size_t line = log.rfind('\n', logged) + 1;
    EXPECT_THAT(log.substr(line, logged - line), HasSubstr(" | WARN  | "));
  }
}

// These run outside the lab, so a wrong argument has to be reported before privileges or a tunnel
// matter.
TEST(Lifecycle, AMistakenArgumentIsNamed) {
  const std::string extension = builtProgram("ferrolite-extension");
  // The text expected for the range stops before its upper bound, so the test does not depend on
  // that number.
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
  // The quotes keep a path with spaces in one piece. shell throws on a failing status, so this
  // also checks that both options succeed.
  EXPECT_THAT(shell("'" + program + "' --help"), HasSubstr("--tunnel-interface"));
  EXPECT_THAT(shell("'" + program + "' --version"), testing::ContainsRegex("[0-9]+\\.[0-9]+"));
}

}  // namespace
}  // namespace tavoro::test
