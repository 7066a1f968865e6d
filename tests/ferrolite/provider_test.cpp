#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "ferrolite/control/ferrolite_error.h"
#include "ferrolite/control/wireguard_xpc_client.h"
#include "ferrolite/ferrolite_transparent_proxy_provider.h"
#include "ferrolite/flow_handling_manager.h"
#include "ferrolite/path_reachability.h"
#include "support/captured_log.h"
#include "support/decoding.h"
#include "support/fake_flows.h"
#include "support/run_task.h"
#include "support/test_clock.h"

namespace tavoro::ferrolite {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::NWInterface;
using platform::NWPath;
using platform::overrideDependency;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Mode = FerroliteFeatureToggle::Mode;
using Settings = platform::NETransparentProxyNetworkSettings;

const NWInterface tunnel{"wg0"};
const NWInterface cable{"eth0", NWInterface::InterfaceType::wiredEthernet};
const NWInterface wifi{"wlan0", NWInterface::InterfaceType::wifi};
const NWInterface loopback{"lo", NWInterface::InterfaceType::loopback};

NWPath pathWith(std::vector<NWInterface> interfaces) {
  return {NWPath::Status::satisfied, std::move(interfaces)};
}

TEST(FerroliteFeatureToggle, DisablingKeepsTheModeAndEnablingDoesNot) {
  auto toggle = FerroliteFeatureToggle::enabled(Mode::inclusion);
  test::expectJSONForm(toggle, R"({"enabled": {"_0": "inclusion"}})");
  toggle.disable();
  test::expectJSONForm(toggle, R"({"disabled": {"_0": "inclusion"}})");
  toggle.enable();
  test::expectJSONForm(toggle, R"({"enabled": {"_0": "exclusion"}})");

  EXPECT_EQ(
      platform::JSONDecoder().decode<FerroliteFeatureToggle>(R"({"x": 1, "enabled": {"_0": "exclusion"}})"),
      toggle);
  for (const char* text : {"{}", R"({"enabled": {"_0": "exclusion"}, "disabled": {"_0": "exclusion"}})"}) {
    EXPECT_EQ(test::decodingErrorOf<FerroliteFeatureToggle>(text).debugDescription,
              "Invalid number of keys found, expected one.");
  }
}

TEST(FerroliteProviderConfiguration, OnlyTheModeOfADictionaryHasToBeRight) {
  const auto configuration = FerroliteProviderConfiguration::from(
      R"({"ferroliteMode": "inclusion", "appIDs": ["/a", 1], "ips": [" x", " x"], "dnsServers": "y"})"_json);
  test::expectJSONForm(configuration,
                       R"({"ferroliteMode": "inclusion", "appIDs": [], "ips": [" x"], "dnsServers": []})");

  using Kind = FerroliteConfigurationError::Kind;
  const std::pair<const char*, FerroliteConfigurationError> faults[] = {
      {"{}", {Kind::missingMode}},
      {R"({"ferroliteMode": 1})", {Kind::missingMode}},
      {R"({"ferroliteMode": "Inclusion"})", {Kind::invalidMode, "Inclusion"}},
  };
  for (const auto& [text, expected] : faults) {
    const json dictionary = json::parse(text);
    EXPECT_THAT([&] { FerroliteProviderConfiguration::from(dictionary); },
                testing::Throws<Error>(
                    testing::Property(&Error::as<FerroliteConfigurationError>, testing::Pointee(expected))));
  }
}

TEST(NetworkInterfaceHelpers, TheInternetIsTheFirstUsableInterfaceAfterTheTunnel) {
  const std::pair<NWPath, std::optional<NWInterface>> cases[] = {
      {pathWith({tunnel, wifi, cable, loopback}), wifi},
      {pathWith({wifi, tunnel, loopback, cable}), cable},
      {{NWPath::Status::satisfied, {tunnel, {"tun1"}, cable}, {"wg0", "tun1"}}, cable},
      {pathWith({wifi, tunnel, loopback}), std::nullopt},
      {pathWith({wifi, cable}), std::nullopt},
      {{NWPath::Status::unsatisfied, {tunnel, wifi}}, std::nullopt},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(firstNetworkInterface("wg0", path), expected);
}

/// The network path, for as many monitors as are started.
class FakePaths {
 public:
  platform::AsyncStream<NWPath> monitor() {
    auto [stream, continuation] = platform::AsyncStream<NWPath>::make();
    continuation.onTermination([record = ended] { record(true); });
    const std::lock_guard lock(mutex_);
    continuation.yield(current_);
    monitors_.push_back(continuation);
    started(true);
    return std::move(stream);
  }

  void change(const NWPath& path) {
    const std::lock_guard lock(mutex_);
    current_ = path;
    for (const auto& monitor : monitors_) monitor.yield(path);
  }

  test::Recorder<bool> started;
  test::Recorder<bool> ended;

 private:
  std::mutex mutex_;
  NWPath current_ = pathWith({tunnel, cable, loopback});
  std::vector<platform::AsyncStream<NWPath>::Continuation> monitors_;
};

/// Plays the system for a provider that lists "/listed", the address 192.0.2.1 and the DNS server 192.0.2.53.
class Provider : public testing::Test {
 protected:
  void beginStart(const std::string& mode) {
    auto protocol = std::make_shared<platform::NETunnelProviderProtocol>();
    protocol->providerConfiguration = std::make_shared<const json>(json{{"ferroliteMode", mode},
                                                                        {"appIDs", {"/listed", ""}},
                                                                        {"ips", {"192.0.2.1"}},
                                                                        {"dnsServers", {"192.0.2.53"}}});
    provider = std::make_shared<FerroliteTransparentProxyProvider>(
        platform::NEProviderContext{protocol, [this](const Settings& given, const auto& completion) {
                                      settings(given);
                                      completion(settingsError);
                                    }});
    starts = {};
    provider->startProxy(starts);
  }

  std::optional<Error> start(const std::string& mode) {
    beginStart(mode);
    return starts.waitForFirst();
  }

  void stop() {
    bool completed = false;
    provider->stopProxy(platform::NEProviderStopReason::userInitiated, [&] { completed = true; });
    EXPECT_TRUE(completed);
  }

  /// The interface that a new flow is bound to, or "normal" for the normal route.
  std::string routeOfTCP(const std::string& program, const platform::NWEndpoint& to) {
    const auto flow = std::make_shared<test::FakeTCPFlow>();
    flow->source = {program};
    flow->remote = to;
    return provider->handleNewFlow(flow) ? network.values().back()->parameters.requiredInterface->name
                                         : "normal";
  }

  std::string routeOfUDP(const std::string& program, const platform::NWEndpoint& to) {
    const auto flow = std::make_shared<test::FakeUDPFlow>();
    flow->source = {program};
    flow->send(to, {"hello"});
    const std::size_t known = network.values().size();
    if (!provider->handleNewFlow(flow)) return "declined";
    return network.peer(known).parameters.requiredInterface.value_or(NWInterface{"normal"}).name;
  }

  std::string routeOfListedProgram() { return routeOfTCP("/listed", test::endpoint("192.0.2.9", 443)); }

  /// Nothing runs on after a stop.
  void TearDown() override {
    if (provider) stop();
    paths->ended.waitFor(paths->started.values().size());
    for (const auto& peer : network.values()) peer->calls.waitFor(1);
    clock->waitForAlarms(0);
  }

  const test::CapturedLog log;
  const test::FakeNetwork network;
  const std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
  const std::shared_ptr<FakePaths> paths = std::make_shared<FakePaths>();
  const platform::DependencyScope scope{
      platform::DependencyValues::current()
          .with<platform::ContinuousClockKey>(clock)
          .with<NwPathReachabilityKey>([paths = paths] { return paths->monitor(); })
          .with<TunnelInterfaceNameKey>([]() -> Task<std::string> { co_return "wg0"; })};
  test::Recorder<Settings> settings;
  std::optional<Error> settingsError;
  test::Recorder<std::optional<Error>> starts;
  std::shared_ptr<FerroliteTransparentProxyProvider> provider;

  const std::vector<platform::NENetworkRule> everything{{platform::TransportProtocol::tcp},
                                                        {platform::TransportProtocol::udp}};
  const Settings include{"127.0.0.1", everything, {}};
  const Settings exclude{"127.0.0.1", {}, everything};
};

TEST_F(Provider, RoutesByProgramAddressAndTheDNSRule) {
  struct Routes {
    std::string tcp, udp;
  };
  const struct {
    std::string program, address;
    std::uint16_t port;
    Routes exclusion, inclusion;
  } cases[] = {
      {"/listed", "192.0.2.9", 443, {"eth0", "eth0"}, {"wg0", "wg0"}},
      {"/listed", "2001:db8::9", 443, {"eth0", "eth0"}, {"wg0", "wg0"}},
      {"/listed", "192.0.2.9", 53, {"eth0", "wg0"}, {"wg0", "wg0"}},
      {"/other", "192.0.2.9", 443, {"normal", "normal"}, {"normal", "normal"}},
      {"/other", "2001:db8::9", 443, {"normal", "normal"}, {"normal", "normal"}},
      {"/other", "192.0.2.1", 443, {"eth0", "eth0"}, {"wg0", "wg0"}},
      {"/other", "192.0.2.1", 53, {"normal", "wg0"}, {"wg0", "wg0"}},
      {"/other", "2001:db8::9", 53, {"normal", "wg0"}, {"wg0", "wg0"}},
      {"/other", "192.0.2.53", 853, {"normal", "wg0"}, {"wg0", "wg0"}},
      {"", "192.0.2.9", 443, {"normal", "normal"}, {"wg0", "wg0"}},
  };
  for (const std::string mode : {"exclusion", "inclusion"}) {
    ASSERT_EQ(start(mode), std::nullopt);
    for (const auto& flow : cases) {
      const platform::NWEndpoint to = test::endpoint(flow.address, flow.port);
      SCOPED_TRACE(mode + ": " + flow.program + " to " + to.description());
      const Routes& expected = mode == "exclusion" ? flow.exclusion : flow.inclusion;
      EXPECT_EQ(routeOfTCP(flow.program, to), expected.tcp);
      EXPECT_EQ(routeOfUDP(flow.program, to), expected.udp);
    }
  }
  EXPECT_THAT(settings.values(), ElementsAre(include, include));
}

TEST_F(Provider, EachStepOfTheStartFailsItWithItsOwnError) {
  const Error badMode = start("Side\nways").value();
  EXPECT_TRUE(badMode.is(FerroliteError::noConfigurationFound));
  EXPECT_THAT(badMode.localizedDescription(), HasSubstr(R"(not "Side\nways")"));
  EXPECT_EQ(log.count("Failed to parse provider configuration: "), 1);
  EXPECT_THAT(settings.values(), IsEmpty());

  FerroliteTransparentProxyProvider({std::make_shared<platform::NEVPNProtocol>()}).startProxy(starts);
  EXPECT_TRUE(starts.values().at(1)->is(FerroliteError::noConfigurationFound));

  settingsError = Error::posix(EPERM);
  EXPECT_EQ(start("exclusion"), settingsError);

  settingsError.reset();
  const auto unreachable = overrideDependency<TunnelInterfaceNameKey>([]() -> Task<std::string> {
    throw Error(FerroliteError::xpcConnectionError);
    co_return "";
  });
  EXPECT_EQ(start("exclusion"), Error(FerroliteError::xpcConnectionError));
  EXPECT_EQ(routeOfListedProgram(), "normal");
  EXPECT_EQ(log.count("Flow Handling helper is not available."), 1);
}

TEST_F(Provider, WarnsOnceAtStartOfAListedProgramThatCanNeverMatch) {
  ASSERT_EQ(start("inclusion"), std::nullopt);
  std::vector<std::string> warnings;
  for (const test::LogRecord& record : log.values())
    if (record.level == logging::Level::warning) warnings.push_back(record.message);
  EXPECT_THAT(warnings,
              ElementsAre(R"("appIDs" holds "", which is not an absolute path and so matches no program)"));
  EXPECT_EQ(routeOfListedProgram(), "wg0");
}

TEST_F(Provider, SaysOnceThatItIsWaitingForTheTunnel) {
  paths->change(pathWith({cable}));
  beginStart("inclusion");
  log.waitForMessage("Waiting for VPN interface wg0");
  paths->change(pathWith({wifi}));
  EXPECT_EQ(routeOfListedProgram(), "normal");
  paths->change(pathWith({tunnel, wifi}));
  EXPECT_EQ(starts.waitForFirst(), std::nullopt);
  EXPECT_EQ(routeOfListedProgram(), "wg0");
  EXPECT_EQ(log.count("Waiting for VPN interface wg0"), 1);
}

TEST_F(Provider, AStartThatFinishesAfterAStopLeavesNothingRunning) {
  paths->change(pathWith({cable}));
  beginStart("exclusion");
  paths->started.waitFor(1);
  stop();
  paths->change(pathWith({tunnel, cable}));
  starts.waitFor(1);
  EXPECT_EQ(routeOfListedProgram(), "normal");
  paths->ended.waitFor(3);
}

TEST_F(Provider, ARelayThatIsStartedAfterTheShutdownIsStopped) {
  const auto manager = test::run(FlowHandlingManager::make("wg0", {Mode::inclusion}, [] {}));
  const auto tcp = std::make_shared<test::FakeTCPFlow>();
  const auto udp = std::make_shared<test::FakeUDPFlow>();
  const auto handlers = {manager->handler(tcp), manager->handler(udp)};
  manager->shutdown();
  for (const auto& handler : handlers) manager->start(handler);
  EXPECT_THAT(tcp->calls.waitFor(2), ElementsAre("closeRead with error", "closeWrite with error"));
  EXPECT_THAT(udp->calls.waitFor(3), ElementsAre("open", "closeRead", "closeWrite"));
}

TEST_F(Provider, NewFlowsFollowTheInternetInterfaceAndKeepTheLastWhenThereIsNone) {
  ASSERT_EQ(start("exclusion"), std::nullopt);
  paths->change(pathWith({tunnel, wifi, cable}));
  log.waitForMessage("Internet interface set to wlan0");
  EXPECT_EQ(routeOfListedProgram(), "wlan0");
  paths->change(pathWith({tunnel, loopback}));
  log.waitForMessage("Internet interface is nil, ignoring update.");
  EXPECT_EQ(routeOfListedProgram(), "wlan0");
}

TEST_F(Provider, GivesUpAtOnceWhenNothingLiesBeneathTheTunnel) {
  paths->change(pathWith({cable, tunnel, loopback}));
  beginStart("exclusion");
  log.waitForMessage("Stopping proxy provider with reason: providerFailed");
  EXPECT_EQ(log.count("No internet interface found before VPN with interface name wg0."), 1);
  EXPECT_THAT(settings.values(), ElementsAre(include, exclude));
  starts.waitFor(1);
}

TEST_F(Provider, GivesUpWhenTheTunnelStaysAwayForFiveSecondsOnEnd) {
  ASSERT_EQ(start("inclusion"), std::nullopt);
  log.waitForMessage("VPN interface wg0 is back");
  paths->change(pathWith({cable}));
  clock->waitForAlarms(1);
  clock->advance(4s);
  paths->change(pathWith({tunnel, cable}));
  log.waitForMessage("VPN interface timeout task error: ");

  paths->change(pathWith({cable}));
  clock->waitForAlarms(1);
  clock->advance(4s);
  paths->change(pathWith({wifi}));
  log.waitForMessage("VPN unavailable timeout already active, not restarting");
  EXPECT_EQ(routeOfListedProgram(), "wg0");

  settingsError = Error::posix(EIO);
  clock->advance(1s);
  EXPECT_THAT(network.peer().calls.waitFor(1), ElementsAre("forceCancel"));
  EXPECT_THAT(settings.values(), ElementsAre(include, exclude));
  EXPECT_EQ(log.count("Failed to set tunnel network settings before stopping: "), 1);
  EXPECT_EQ(routeOfListedProgram(), "normal");
}

TEST_F(Provider, TheStatusStreamLeavesOutRepeats) {
  auto statuses = NWPathStatusKey::liveValue()();
  paths->change(pathWith({wifi}));
  paths->change({});
  EXPECT_EQ(test::run(statuses.next()), NWPath::Status::satisfied);
  EXPECT_EQ(test::run(statuses.next()), NWPath::Status::unsatisfied);
}

}  // namespace
}  // namespace tavoro::ferrolite
