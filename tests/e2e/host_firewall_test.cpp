#include <chrono>

#include <gmock/gmock.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"

// The host manages its own firewall while the extension runs: it flushes, reloads, saves and restores it.
namespace tavoro::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

LAB_TEST(HostFirewall, AFlushOfEveryRuleIsMendedWithinASecond) {
  lab("tunnel-up narrow");
  const std::string before = networkState();
  Extension extension({"inclusion", {thisProgram()}});
  ASSERT_EQ(routeOfTCP(server4), "wg0");
  const Connection quiet = Connection::to(server4);

  // What a reload of Debian's nftables.conf, or of firewalld, begins with.
  const auto flushed = std::chrono::steady_clock::now();
  shell("nft flush ruleset");
  extension.waitForLog("they are back");
  EXPECT_LT(std::chrono::steady_clock::now() - flushed, std::chrono::seconds(1));
  EXPECT_THAT(extension.log(), ContainsRegex("WARN[^\n]*they are back"));
  EXPECT_EQ(routeOfTCP(server4), "wg0");
  EXPECT_EQ(routeOfUDP(server4), "wg0");
  // One that sent nothing meanwhile goes on as it was.
  EXPECT_TRUE(quiet.works());

  EXPECT_EQ(extension.stop(), 0);
  EXPECT_EQ(networkState(), before);
}

LAB_TEST(HostFirewall, RulesThatCantBePutBackAreAnErrorAndAreTriedAgainEachSecond) {
  // An nft that fails while /run/lab/broken exists; the lab's mounts are its own.
  shell(R"(mount -t tmpfs lab /usr/local/sbin
    printf '#!/bin/sh\n[ -e /run/lab/broken ] && exit 1\nexec /usr/sbin/nft "$@"\n' >/usr/local/sbin/nft
    chmod +x /usr/local/sbin/nft)");
  lab("tunnel-up narrow");
  Extension extension({"inclusion", {thisProgram()}});
  shell("touch /run/lab/broken; /usr/sbin/nft flush ruleset");
  extension.waitForLog("can't be put back");
  EXPECT_THAT(extension.log(), ContainsRegex("ERROR[^\n]*can't be put back"));
  EXPECT_EQ(routeOfTCP(server4), "eth0");

  shell("rm /run/lab/broken");
  extension.waitForLog("they are back");
  EXPECT_EQ(routeOfTCP(server4), "wg0");
}

LAB_TEST(HostFirewall, RulesSavedWhileItRunsRestoreThenAndAfterAStop) {
  lab("tunnel-up full");
  shell("iptables -A INPUT -p tcp --dport 9 -j REJECT; ip6tables -A INPUT -p tcp --dport 9 -j REJECT");
  Extension extension({"exclusion", {thisProgram()}});
  shell("iptables-save >/run/lab/saved4; ip6tables-save >/run/lab/saved6");
  EXPECT_THAT(shell("cat /run/lab/saved4 /run/lab/saved6"), Not(HasSubstr("tavorovpn")));
  const auto restores = [] {
    shell("iptables-restore --test </run/lab/saved4; ip6tables-restore --test </run/lab/saved6");
  };
  EXPECT_NO_THROW(restores());
  // As a host does that loads its saved rules again: ours are not among them, and stay.
  shell("iptables-restore </run/lab/saved4; ip6tables-restore </run/lab/saved6");
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(routeOfUDP(server6), "eth0");

  EXPECT_EQ(extension.stop(), 0);
  EXPECT_NO_THROW(restores());
  EXPECT_THAT(shell("iptables-save"), HasSubstr("--dport 9 -j REJECT"));
}

LAB_TEST(HostFirewall, AStartClearsWhatAnEarlierBuildLeftBehind) {
  lab("tunnel-up full");
  const std::string before = networkState();
  // An earlier build's rules, as a kill left them: chains of ours in iptables' tables, and, earliest, queue
  // rules straight in OUTPUT.
  for (const std::string tool : {"iptables", "ip6tables"}) {
    shell(tool +
          "-restore --noflush <<'EOF'\n"
          "*security\n:tavorovpn - [0:0]\n"
          "-A OUTPUT -m mark --mark 0x74610100/0xffffff00 -j tavorovpn\n"
          "-A OUTPUT -p tcp -m mark --mark 0x74610001 -j NFQUEUE --queue-num 7400 --queue-bypass\n"
          "-A tavorovpn -p udp -m mark --mark 0x74610100 -j NFQUEUE --queue-num 7656 --queue-bypass\n"
          "COMMIT\n*raw\n:tavorovpn - [0:0]\n-A OUTPUT -p udp -j tavorovpn\n"
          "-A tavorovpn -m mark --mark 0 -j MARK --set-mark 0x74610008\nCOMMIT\nEOF");
  }
  ASSERT_NE(networkState(), before);

  Extension extension({"exclusion", {thisProgram()}});
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(extension.stop(), 0);
  EXPECT_EQ(networkState(), before);
}

}  // namespace
}  // namespace tavoro::test
