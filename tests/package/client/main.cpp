// A few lines with each library, as another project would write them.

#include <QApplication>
#include <iostream>

#include <nlohmann/json.hpp>

#include "api/qx_api_service.h"
#include "app_core/split_tunneling/apps_provider.h"
#include "app_core/split_tunneling/ferrolite_state.h"
#include "app_core/split_tunneling/provider_configuration_writer.h"
#include "app_core/views/blockwell_stats_view.h"
#include "domain/connection_spec.h"
#include "foundation/timeout.h"
#include "logging/logger.h"
#include "platform/ui/main_queue_bridge.h"
#include "stores/storage.h"
#include "strings/localizable.h"
#include "telemetry/events/general_events.h"
#include "telemetry/observability_env.h"
#include "theme/context_color.h"
#include "theme/widgets/application_palette.h"

namespace {

using namespace std::chrono_literals;
using namespace tavoro;

constexpr logging::Logger logger("TavoroVPN.Client.logger");

void useValues() {
  logger.info({.category = logging::Category::app}, "Started with {} windows", 1);
  std::cout << Localizable::sessionLengthHoursAndMinutes(1, 5) << '\n';

  const domain::ConnectionSpec spec{domain::ConnectionSpec::Region{"PL"}, {}};
  std::cout << platform::JSONEncoder().encodeText(spec) << '\n';
  const auto storage = platform::dependency<stores::StorageKey>();
  storage->set(spec, "last");
  std::cout << (storage->get<domain::ConnectionSpec>("last") == spec) << '\n';

  std::cout << theme::cgColor(theme::AppTheme::Context::text, theme::AppTheme::Style::danger).alpha << '\n';
}

Task<void> useSplitTunnelling() {
  const auto installed = platform::dependency<app_core::AppsProvider>().enumerateAppsFolder();
  platform::Shared(app_core::shared_keys::exclusionActivated()).set({.apps = installed});
  using Toggle = ferrolite::FerroliteFeatureToggle;
  auto writing = app_core::toProviderConfigurationDictionary(Toggle::enabled(Toggle::Mode::exclusion), {});
  const nlohmann::json configuration = co_await std::move(writing);
  std::cout << configuration["appIDs"] << '\n';
}

Task<void> useAPI() {
  const transport::Environment environment({.defaultHost = "https://127.0.0.1:1", .resolvers = {}});
  const auto service = std::make_shared<api::QXAPIService>(environment);
  telemetry::ObservabilityEnv::current().setupWorld(service);
  telemetry::ObservabilityEnv::report(
      telemetry::tokenRefreshFailureTotal(telemetry::AuthenticationState::authenticated));

  const auto ping = [service] { return service->perform(api::Request{.path = "/core/v4/ping"}); };
  const auto answer = co_await platform::resultOf(foundation::withTimeout(60s, ping));
  std::cout << answer.error().localizedDescription() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  theme::useThemePalette();
  const platform::MainQueueBridge bridge;
  app_core::BlockwellStatsView view({.trackersCount = 342, .adsCount = 12'345, .enabled = true});
  view.show();

  useValues();
  platform::spawn(platform::DispatchQueue::main(), []() -> Task<void> {
    co_await useSplitTunnelling();
    co_await useAPI();
    QApplication::exit();
  });
  return QApplication::exec();
}
