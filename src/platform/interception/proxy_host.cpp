#include "platform/interception/proxy_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <utility>
#include <variant>

#include <boost/asio/signal_set.hpp>
#include <fmt/core.h>
#include <linux/capability.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <systemd/sd-daemon.h>

#include "platform/coding/json_text.h"
#include "platform/dependencies/dependencies.h"
#include "platform/files/files.h"
#include "platform/interception/interceptor.h"
#include "platform/network_path/path_monitor.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/event_loop.h"
#include "platform/runtime/main_queue.h"
#include "platform/runtime/promise.h"
#include "platform/runtime/strand.h"
#include "platform/system_log/system_log.h"

namespace tavoro::platform {
namespace {

struct SettingsChange {
  NETransparentProxyNetworkSettings settings;
  /// The asking provider's.
  FlowOffer offer;
  NEProviderContext::Completion completion;
};

// What the host hears of. A provider's news carries its number, and is past once another has been made.
struct Stop {};
struct PathChange {};
struct StartCompletion {
  unsigned provider = 0;
  std::optional<Error> error;
};
struct SteppingAside {
  unsigned provider = 0;
};
using HostEvent = std::variant<Stop, PathChange, StartCompletion, SteppingAside>;

bool hasCapability(unsigned capability) {
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> sets{};
  return ::syscall(SYS_capget, &header, sets.data()) == 0 &&
         (sets[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

std::vector<TransportProtocol> interceptedProtocols(const NETransparentProxyNetworkSettings& settings) {
  std::vector<TransportProtocol> protocols;
  for (const NENetworkRule& rule : settings.includedNetworkRules) {
    if (std::ranges::count(settings.excludedNetworkRules, rule) == 0) protocols.push_back(rule.protocol);
  }
  return protocols;
}

/// Carries out the changes one after another, whichever provider asks, and stops intercepting after the last.
/// One interceptor serves them all.
Task<void> applySettings(AsyncStream<SettingsChange> changes, ProxyHostReports reports) {
  Interceptor interceptor(std::move(reports.firewallRepair), std::move(reports.tableFull));
  for (auto change = co_await changes.next(); change; change = co_await changes.next()) {
    co_await interceptor.stop();
    const std::vector<TransportProtocol> protocols = interceptedProtocols(change->settings);
    Result<> outcome;
    if (!protocols.empty()) outcome = co_await resultOf(interceptor.start(protocols, change->offer));
    change->completion(outcome ? std::nullopt : std::optional(outcome.error()));
  }
  co_await interceptor.stop();
}

/// The providers one after another, on the main queue, and what the service manager is told of them.
class Host {
 public:
  Host(std::shared_ptr<const NEVPNProtocol> configuration, ProviderFactory makeProvider,
       ProxyHostReports reports, AsyncStream<HostEvent>::Continuation events,
       AsyncStream<SettingsChange>::Continuation requests)
      : configuration_(std::move(configuration)),
        makeProvider_(std::move(makeProvider)),
        reports_(std::move(reports)),
        events_(std::move(events)),
        requests_(std::move(requests)) {}

  /// Until a stop, or a failed start, whose error it gives. The first provider is made once the path monitor
  /// has given the path, so that every later report is a change.
  Task<Result<>> run(AsyncStream<HostEvent> events) {
    for (auto event = co_await events.next(); event; event = co_await events.next()) {
      if (std::holds_alternative<Stop>(*event)) break;
      Result<> outcome = std::visit([this](const auto& news) { return hear(news); }, *event);
      if (!outcome) co_return outcome;
    }
    co_return Result<>();
  }

  /// Stops the provider that was made last; one that has stopped itself already is not stopped again.
  Task<void> stop(NEProviderStopReason reason) {
    if (!provider_) co_return;
    const Promise<> stopped;
    provider_->stopProxy(reason, [stopped] { stopped.resume(); });
    co_await stopped.value();
  }

 private:
  enum class State { starting, splitting, replacing, waitingForPath };

  /// What one provider's flows ask of it.
  struct Offered {
    std::weak_ptr<NETransparentProxyProvider> provider;
    std::atomic<bool> hasStarted = false;
  };

  static Result<> hear(const Stop& /*stop*/) { return {}; }

  Result<> hear(const PathChange& /*change*/) {
    ++pathChanges_;
    if (state_ == State::waitingForPath || !provider_) makeNext();
    return {};
  }

  Result<> hear(const StartCompletion& completion) {
    if (completion.provider != number_) return {};
    if (completion.error) return failure(*completion.error);
    previous_ = nullptr;
    enter(State::splitting);
    return {};
  }

  Result<> hear(const SteppingAside& news) {
    if (news.provider != number_) return {};
    ++number_;  // so that its start's completion, if it is still to come, is past
    const bool hasPathChanged = pathChanges_ != pathChangesAtMaking_;
    enter(hasPathChanged ? State::replacing : State::waitingForPath);
    if (hasPathChanged) makeNext();
    return {};
  }

  /// Holds the last provider, which may still be stopping, until this one has started.
  void makeNext() {
    const unsigned number = ++number_;
    pathChangesAtMaking_ = pathChanges_;
    const auto offered = std::make_shared<Offered>();
    const FlowOffer offer{[offered](std::shared_ptr<NEAppProxyFlow> flow) {
                            const auto alive = offered->provider.lock();
                            return alive && alive->handleNewFlow(std::move(flow));
                          },
                          [offered] { return offered->hasStarted.load(); }};
    const auto setSettings = [requests = requests_, events = events_, offer, number](
                                 const NETransparentProxyNetworkSettings& settings,
                                 const NEProviderContext::Completion& completion) {
      NEProviderContext::Completion completed = completion;
      if (interceptedProtocols(settings).empty()) {
        completed = [completion, events, number](std::optional<Error> error) {
          completion(std::move(error));
          events.yield(SteppingAside{number});
        };
      }
      if (!requests.yield({settings, offer, completed})) completed(Error::posix(ECANCELED));
    };
    previous_ = std::exchange(provider_, makeProvider_({configuration_, setSettings}));
    offered->provider = provider_;
    provider_->startProxy([offered, events = events_, number](std::optional<Error> error) {
      offered->hasStarted = !error;
      events.yield(StartCompletion{number, std::move(error)});
    });
  }

  void enter(State state) {
    constexpr auto isOff = [](State some) {
      return some == State::replacing || some == State::waitingForPath;
    };
    const State was = std::exchange(state_, state);
    if (isOff(state) && !isOff(was) && reports_.splitOff) reports_.splitOff();
    if (state == State::splitting && isOff(was) && reports_.splitBack) reports_.splitBack();
    std::string status = "STATUS=Splitting traffic";
    if (state == State::replacing)
      status = "STATUS=Not splitting: the provider stepped aside, and a new one is starting";
    if (state == State::waitingForPath)
      status =
          "STATUS=Not splitting: the provider stepped aside, and a new one starts when the network changes";
    if (!std::exchange(isReady_, true)) {
      status = "READY=1\n" + status;
      dependency<SystemLogKey>()->holdStandardError(false);
    }
    ::sd_notify(0, status.c_str());
  }

  const std::shared_ptr<const NEVPNProtocol> configuration_;
  const ProviderFactory makeProvider_;
  const ProxyHostReports reports_;
  const AsyncStream<HostEvent>::Continuation events_;
  const AsyncStream<SettingsChange>::Continuation requests_;
  std::shared_ptr<NETransparentProxyProvider> provider_;
  std::shared_ptr<NETransparentProxyProvider> previous_;
  unsigned number_ = 0;
  unsigned pathChanges_ = 0;
  unsigned pathChangesAtMaking_ = 0;
  State state_ = State::starting;
  bool isReady_ = false;
};

/// The providers' lives, until a signal or a failed start, with the error of which it ends.
Task<void> host(std::shared_ptr<const NEVPNProtocol> configuration, ProviderFactory makeProvider,
                ProxyHostReports reports,
                std::pair<AsyncStream<HostEvent>, AsyncStream<HostEvent>::Continuation> events) {
  auto changes = AsyncStream<SettingsChange>::make();
  const TaskHandle applying = spawn(DispatchQueue::background("tavorovpn.interception"),
                                    [&] { return applySettings(std::move(changes.first), reports); });
  // Only what decides the path counts as a change, which none of interception's own rules and routes does.
  const TaskHandle pathMonitor =
      startPathMonitor(DispatchQueue::background("tavorovpn.interception.path"),
                       [events = events.second](const NWPath& /*path*/) { events.yield(PathChange{}); });
  Host host(std::move(configuration), std::move(makeProvider), reports, events.second, changes.second);
  const Result<> outcome = co_await host.run(std::move(events.first));
  pathMonitor.cancel();

  ::sd_notify(0, "STOPPING=1");
  co_await host.stop(outcome ? NEProviderStopReason::userInitiated : NEProviderStopReason::providerFailed);
  changes.second.finish();
  co_await applying.wait();
  co_await pathMonitor.wait();
  valueOrThrow(outcome);
}

}  // namespace

void startSystemExtensionMode(std::optional<unsigned> workers) {
  // The flows are relayed on the workers, each on its own thread. What is left, the control service and the
  // provider, takes turns on one.
  setEventLoopThreadCount(1);
  if (workers) setWorkerCount(*workers);
  const bool canLoadHooks =
      hasCapability(CAP_SYS_ADMIN) || (hasCapability(CAP_BPF) && hasCapability(CAP_PERFMON));
  if (!hasCapability(CAP_NET_ADMIN) || !hasCapability(CAP_NET_RAW) || !canLoadHooks) {
    throw Error(posixErrorDomain, EPERM, "Missing privileges: it must run as root");
  }
  dependency<SystemLogKey>()->holdStandardError(true);
  std::signal(SIGPIPE, SIG_IGN);
  if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
}

std::shared_ptr<const NEVPNProtocol> readProtocolConfiguration(const std::filesystem::path& file) {
  const std::string text = valueOrThrow(readFile(file));
  const auto unusable = [&](std::string_view why) {
    return Error(posixErrorDomain, EINVAL, fmt::format("{}: {}", file.string(), why));
  };
  auto protocol = std::make_shared<NETunnelProviderProtocol>();
  try {
    protocol->providerConfiguration = std::make_shared<const nlohmann::json>(parseJSON(text));
  } catch (const Error& error) {
    throw unusable(text.empty() ? "The file is empty" : error.localizedDescription());
  }
  if (!protocol->providerConfiguration->is_object())
    throw unusable("The configuration must be a JSON object");
  return protocol;
}

void runProxy(std::shared_ptr<const NEVPNProtocol> configuration, const ProviderFactory& makeProvider,
              const ProxyHostReports& reports) {
  auto events = AsyncStream<HostEvent>::make();
  asio::signal_set signals(mainLoop(), SIGTERM, SIGINT);
  signals.async_wait([stop = events.second](auto... /*outcome*/) { stop.yield(Stop{}); });

  Result<> outcome;
  spawn(DispatchQueue::main(), [&]() -> Task<void> {
    outcome = co_await resultOf(host(configuration, makeProvider, reports, std::move(events)));
    stopMainQueue();
  });
  runMainQueue();
  valueOrThrow(outcome);
}

}  // namespace tavoro::platform
