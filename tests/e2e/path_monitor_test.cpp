/*
 * Changes links, routes and rules in the lab's kernel and checks the order in which the path
 * monitor lists the interfaces. Its callback, on a background queue, joins their names with spaces
 * and records them; expect() then waits until the latest record matches, so paths reported in
 * between are not judged.
 */
#include "platform/network_path/path_monitor.h"

#include <future>

#include <sys/resource.h>

#include "e2e/lab/lab.h"
#include "support/run_task.h"
#include "support/test_clock.h"

// The path monitor against the real kernel.
namespace tavoro::test {
namespace {

class Monitor {
 public:
  ~Monitor() {
    task_.cancel();
    run(task_.wait());
  }

  /// Waits until the latest path lists these interfaces.
  void expect(const std::string& order) const {
    EXPECT_NO_THROW(waitUntil([&] { return orders_.waitFor(1).back() == order; }))
        << order << " is not the last of " << testing::PrintToString(orders_.values());
  }

  const platform::DispatchQueue queue = platform::DispatchQueue::background("monitor");

 private:
  // Must precede task_, as must queue, since members are initialized in order and the task's start
  // uses both.
  Recorder<std::string> orders_;
  const platform::TaskHandle task_ =
      startPathMonitor(queue, [record = orders_](const platform::NWPath& path) {
        std::string order;
        for (const auto& interface : path.availableInterfaces)
          order += (order.empty() ? "" : " ") + interface.name;
        record(order);
      });
};

LAB_TEST(PathMonitor, FollowsLinksRoutesAndRules) {
  shell(R"(ip link add docker0 up type bridge; ip link add veth0 up master docker0 type veth peer name veth1
           ip link set veth1 up; ip address add 172.17.0.1/16 dev docker0
           ip route add local default dev lo table 99; ip rule add fwmark 99 table 99)");
  const Monitor monitor;
  monitor.expect("eth0 lo");
  lab("cable eth1 1");
  lab("tunnel-up full");
  monitor.expect("wg0 eth0 eth1 lo");
  // The two halves together cover every IPv4 address and are more specific than a default route,
  // so eth1 leads until one half goes.
  shell("ip route add 0.0.0.0/1 via 192.0.2.17; ip route add 128.0.0.0/1 via 192.0.2.17");
  monitor.expect("eth1 wg0 eth0 lo");
  shell("ip route delete 0.0.0.0/1");
  monitor.expect("wg0 eth0 eth1 lo");
  shell("ip route add default via 192.0.2.17 table 7; ip rule add priority 7 fwmark 7 table 7");
  lab("tunnel-down");
  monitor.expect("eth0 eth1 lo");
  // Without a mark in the rule, table 7 serves all traffic, and its default route puts eth1 first.
  shell("ip rule add priority 8 table 7");
  monitor.expect("eth1 eth0 lo");
  lab("internet ip link set port1 down");
  monitor.expect("eth0 lo");
}

LAB_TEST(PathMonitor, MissesNoChangeWhenAnnouncementsOverflow) {
  const Monitor monitor;
  monitor.expect("eth0 lo");
  std::promise<void> release;
  monitor.queue.async([released = release.get_future()] { released.wait(); });
  // 20 times 256, so 5120 routes, are announced while the queue is blocked and can't read them.
  shell("printf 'route add 10.%s.0/24 dev eth0\\n' {0..19}.{0..255} | ip -batch -");
  lab("cable eth1 1");
  release.set_value();
  monitor.expect("eth0 eth1 lo");
  shell("ip link delete eth0");
  monitor.expect("eth1 lo");
}

LAB_TEST(PathMonitor, StartsOnceThereAreDescriptorsAgain) {
  Monitor().expect("eth0 lo");
  const auto clock = std::make_shared<TestClock>();
  const auto scope = platform::overrideDependency<platform::ContinuousClockKey>(clock);
  rlimit usual{};
  ::getrlimit(RLIMIT_NOFILE, &usual);
  // Only the soft limit drops to zero; the hard one stays, so that the usual limit can be
  // restored.
  const rlimit none{0, usual.rlim_max};
  ::setrlimit(RLIMIT_NOFILE, &none);
  const Monitor monitor;
  // The alarm shows that the start has failed and waits for the clock to try again.
  clock->waitForAlarms(1);
  ::setrlimit(RLIMIT_NOFILE, &usual);
  clock->advance(std::chrono::seconds(1));
  monitor.expect("eth0 lo");
}

}  // namespace
}  // namespace tavoro::test
