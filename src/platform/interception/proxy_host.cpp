#include "platform/interception/proxy_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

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
  NEProviderContext::Completion completion;
};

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

/// Carries out the changes one after another, and stops intercepting after the last.
Task<void> applySettings(AsyncStream<SettingsChange> changes, FlowOffer offer,
                         Firewall::Repair firewallRepair) {
  Interceptor interceptor(std::move(firewallRepair));
  for (auto change = co_await changes.next(); change; change = co_await changes.next()) {
    co_await interceptor.stop();
    const std::vector<TransportProtocol> protocols = interceptedProtocols(change->settings);
    Result<> outcome;
    if (!protocols.empty()) outcome = co_await resultOf(interceptor.start(protocols, offer));
    change->completion(outcome ? std::nullopt : std::optional(outcome.error()));
  }
  co_await interceptor.stop();
}

/// The provider's life, until `end` is decided: by a signal, or with the error of a failed start.
Task<void> host(std::shared_ptr<const NEVPNProtocol> configuration, ProviderFactory makeProvider,
                Firewall::Repair firewallRepair, Promise<> end) {
  auto changes = AsyncStream<SettingsChange>::make();
  const auto requests = changes.second;
  const auto setSettings = [requests](const NETransparentProxyNetworkSettings& settings,
                                      const NEProviderContext::Completion& completion) {
    if (!requests.yield({settings, completion})) completion(Error::posix(ECANCELED));
  };
  const auto provider = makeProvider({std::move(configuration), setSettings});
  const auto hasStarted = std::make_shared<std::atomic<bool>>(false);
  const auto isClaimed = [weakProvider = std::weak_ptr(provider)](std::shared_ptr<NEAppProxyFlow> flow) {
    const auto alive = weakProvider.lock();
    return alive && alive->handleNewFlow(std::move(flow));
  };
  const FlowOffer offer{isClaimed, [hasStarted] { return hasStarted->load(); }};
  const TaskHandle applying = spawn(DispatchQueue::background("tavorovpn.interception"), [&] {
    return applySettings(std::move(changes.first), offer, firewallRepair);
  });

  provider->startProxy([end, hasStarted, systemLog = dependency<SystemLogKey>()](std::optional<Error> error) {
    if (error) {
      end.resume(failure(*error));
      return;
    }
    *hasStarted = true;
    systemLog->holdStandardError(false);
    ::sd_notify(0, "READY=1");
  });
  const Result<> outcome = co_await resultOf(end.value());

  ::sd_notify(0, "STOPPING=1");
  const Promise<> stopped;
  provider->stopProxy(outcome ? NEProviderStopReason::userInitiated : NEProviderStopReason::providerFailed,
                      [stopped] { stopped.resume(); });
  co_await stopped.value();
  requests.finish();
  co_await applying.wait();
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
              const Firewall::Repair& firewallRepair) {
  const Promise<> end;
  asio::signal_set signals(mainLoop(), SIGTERM, SIGINT);
  signals.async_wait([end](auto... /*outcome*/) { end.resume(); });

  Result<> outcome;
  spawn(DispatchQueue::main(), [&]() -> Task<void> {
    outcome = co_await resultOf(host(configuration, makeProvider, firewallRepair, end));
    stopMainQueue();
  });
  runMainQueue();
  valueOrThrow(outcome);
}

}  // namespace tavoro::platform
