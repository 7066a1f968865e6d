#pragma once

#include <cstdint>
#include <utility>
#include <variant>

#include "app_core/alerts/system_alert.h"
#include "platform/runtime/time.h"

namespace tavoro::app_core {

/// Where an upsell was triggered.
enum class UpsellModalSource {
  bastion,
  blockwell,
  countries,
  p2p,
  tor,
  streaming,
  devices,
  portForwarding,
  profiles,
  vpnPacer,
  splitTunneling,
  customDns,
  allowLan,
  moderateNat,
  safeMode,
  changeServer,
  promoOffer,
  downgrade,
  maxConnections,
  orrery
};

/// A prompt that offers a higher plan. It has no texts: the presenter picks them by its source.
struct UpsellAlert : SystemAlert {
  UpsellAlert() : SystemAlert({.isError = false}) {}
  using SystemAlert::setIsError;

  /// Every subclass overrides this.
  virtual std::optional<UpsellModalSource> modalSource() const;

  /// For the presenter to call when the user goes on from the prompt.
  virtual void continueAction() {}
};

template <UpsellModalSource source>
struct UpsellFrom : UpsellAlert {
  std::optional<UpsellModalSource> modalSource() const override { return source; }
};

struct AllCountriesUpsellAlert : UpsellFrom<UpsellModalSource::countries> {};
struct BlockwellUpsellAlert : UpsellFrom<UpsellModalSource::blockwell> {};
struct BastionUpsellAlert : UpsellFrom<UpsellModalSource::bastion> {};
struct VPNPacerUpsellAlert : UpsellFrom<UpsellModalSource::vpnPacer> {};
struct StreamingUpsellAlert : UpsellFrom<UpsellModalSource::streaming> {};
struct P2PUpsellAlert : UpsellFrom<UpsellModalSource::p2p> {};
struct PortForwardingUpsellAlert : UpsellFrom<UpsellModalSource::portForwarding> {};
struct DevicesUpsellAlert : UpsellFrom<UpsellModalSource::devices> {};
struct TorUpsellAlert : UpsellFrom<UpsellModalSource::tor> {};
struct CustomizationUpsellAlert : UpsellFrom<UpsellModalSource::allowLan> {};
struct ProfilesUpsellAlert : UpsellFrom<UpsellModalSource::profiles> {};
struct SafeModeUpsellAlert : UpsellFrom<UpsellModalSource::safeMode> {};
struct ModerateNATUpsellAlert : UpsellFrom<UpsellModalSource::moderateNat> {};
struct OrreryUpsellAlert : UpsellFrom<UpsellModalSource::orrery> {};
struct FerroliteUpsellAlert : UpsellFrom<UpsellModalSource::splitTunneling> {};

struct CountryUpsellAlert : UpsellFrom<UpsellModalSource::countries> {
  explicit CountryUpsellAlert(std::string countryCode) : countryCode(std::move(countryCode)) {}

  /// The country whose servers the plan does not include.
  const std::string countryCode;
};

/// The user changed servers too often and must wait.
struct ConnectionCooldownAlert : UpsellFrom<UpsellModalSource::changeServer> {
  ConnectionCooldownAlert(platform::Date until, double duration, bool longSkip,
                          AlertHandler reconnectClosure);

  /// Presses the first confirmative button.
  void continueAction() override;

  const platform::Date until;
  /// In seconds.
  const double duration;
  const bool longSkip;
};

/// Shown after a plan was bought.
struct WelcomeScreenAlert : UpsellAlert {
  struct Plus {
    std::int64_t numberOfServers;
    std::int64_t numberOfDevices;
    std::int64_t numberOfCountries;
  };
  struct Complete {};
  struct Fallback {};
  using Plan = std::variant<Plus, Complete, Fallback>;

  explicit WelcomeScreenAlert(Plan plan) : plan(plan) {}

  std::optional<UpsellModalSource> modalSource() const override { return std::nullopt; }

  const Plan plan;
};

}  // namespace tavoro::app_core
