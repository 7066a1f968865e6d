/*
 * Lets an end-to-end test run itself inside the lab. Outside, `runInLab` starts this same program
 * again under the lab script, for the current test alone, and passes on its result; inside, where
 * TAVORO_LAB is set, it calls the body. The other functions serve the body: they run lab commands,
 * find programs, take a picture of the network's state and tell an interface by its address.
 */
#include "e2e/lab/lab.h"

#include <cstdlib>
#include <iostream>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace tavoro::test {
namespace {

// Expects the program one folder below the root: for /src/build/tests this gives /src/tests/lab.
std::string labScript() {
  return std::filesystem::path(thisProgram()).parent_path().parent_path() / "tests/lab";
}

// Treats an unset variable like an empty one.
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

void runInLab(void (*body)()) {
  if (!environmentValue("TAVORO_LAB").empty()) return body();

  // Tries out whether namespaces can be made at all, so that a machine without them is told apart
  // from a failing test.
  if (Process probe({"unshare", "--net", "--mount", "true"}); probe.wait() != 0) {
    const std::string reason =
        std::string(::geteuid() == 0 ? "Network namespaces can't be made here: "
                                     : "This test needs root, to make network namespaces: ") +
        probe.errors();
    // A skipped test could go unnoticed in CI, so there it is a failure.
    if (!environmentValue("CI").empty()) FAIL() << reason;
    std::cerr << "\n******** END-TO-END TEST NOT RUN ********\n";
    GTEST_SKIP() << reason;
  }

  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  // Disabled tests are allowed because the outer run has already chosen this one. Without that, a
  // disabled test would match nothing inside and seem to pass.
  Process inner({labScript(), "run", "--tunnel", "none", thisProgram(), "--gtest_brief=1",
                 "--gtest_also_run_disabled_tests",
                 std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()});
  // No limit here: each wait inside has its own. The status is left for `inner` to collect.
  siginfo_t ended{};
  ::waitid(P_PID, inner.id(), &ended, WEXITED | WNOWAIT);
  std::cout << inner.output() << inner.errors();
  // The inner failures reach the outer test only through this status.
  EXPECT_EQ(inner.wait(), 0);
}

// The command is left unquoted for the shell, so "tunnel-up narrow" becomes two arguments.
void lab(const std::string& command) {
  shell("\"$TAVORO_LAB\" " + command);
}

std::string thisProgram() {
  return std::filesystem::canonical("/proc/self/exe");
}

// Looks in the folder of the running test program, where the build must have put it.
std::string builtProgram(const std::string& name) {
  return std::filesystem::path(thisProgram()).replace_filename(name);
}

// `type -P` searches only PATH, `realpath` follows links, and `printf` adds no newline to the
// result.
std::string installedProgram(const std::string& name) {
  return shell("printf %s \"$(realpath \"$(type -P " + name + ")\")\"");
}

// Gives one text, meant to be compared whole before and after a run. Of nftables it lists only
// tables that iptables doesn't also use.
std::string networkState() {
  // Link-local routes come in their own time, iptables never removes a table that it has emptied, and
  // wg-quick leaves behind the src_valid_mark of "all" that it turned on for a full tunnel.
  return shell(R"(
    grep -H . /proc/sys/net/ipv4/conf/*/src_valid_mark | grep -vE '/(all|default)/'
    for family in -4 -6; do ip $family rule; ip $family route show table all | grep -vE 'fe80:|ff00:'; done
    for table in filter mangle nat raw security; do iptables -t $table -S; ip6tables -t $table -S; done
    nft list tables | sed -E '/^table ip6? (filter|mangle|nat|raw|security)$/d')");
}

std::string interfaceOf(const platform::NWEndpoint& source) {
  const std::pair<const char*, const char*> addresses[] = {
      {"192.0.2.2", "eth0"},      {"2001:db8:c0::2", "eth0"}, {"192.0.2.18", "eth1"},
      {"2001:db8:c1::2", "eth1"}, {"198.51.100.2", "wg0"},    {"2001:db8:7::2", "wg0"}};
  for (const auto& [address, interface] : addresses) {
    // Takes over the port of the source, so that only the address decides. An unknown source is
    // given as its description, which then shows in the failed expectation.
    if (platform::NWEndpoint::parse(address, source.port) == source) return interface;
  }
  return source.description();
}

}  // namespace tavoro::test
