/*
 * Pins down the stored JSON forms of the domain's values, the errors for malformed input, and
 * their equality, hashing and bit arithmetic. expectJSONForm ties a value to its text, read
 * decodes a text that may differ from what would be written, and decodingErrorOf hands back the
 * failure for inspection. Most tests run over tables, some of which follow the order of a type's
 * own list of cases. A change that fails here may leave data already stored unreadable or read as
 * something else.
 */
#include <unordered_set>

#include <gmock/gmock.h>

#include "domain/connection_feature_change.h"
#include "domain/connection_intent.h"
#include "domain/default_connection_preference.h"
#include "domain/protocol_support.h"
#include "domain/recent_connection.h"
#include "domain/user_initiated_vpn_change.h"
#include "support/decoding.h"

namespace tavoro::domain {
namespace {

using Kind = platform::DecodingError::Kind;
using Spec = ConnectionSpec;
using test::decodingErrorOf;
using test::expectJSONForm;

// Lets the decoder's exception through, which the test of an unknown protocol number relies on.
template <class T>
T read(std::string_view text) {
  return platform::JSONDecoder().decode<T>(text);
}

/// Each value must equal only itself, and hash as its copy does and as none of the others.
template <class T>
void expectDistinct(const std::vector<T>& values) {
  // The values go in twice. A copy that was unequal to its source would be added again and make
  // the set larger than the list.
  std::unordered_set<T> set(values.begin(), values.end());
  set.insert(values.begin(), values.end());
  EXPECT_EQ(set.size(), values.size());
  // Equality alone would allow unequal values to share a hash. Asking for distinct ones shows that
  // a field left out of the hash is noticed.
  std::unordered_set<std::size_t> hashes;
  for (const T& value : values) hashes.insert(value.hashValue());
  EXPECT_EQ(hashes.size(), values.size());
}

TEST(ConnectionSpec, HasTheStoredJSONFormForEveryCase) {
  // An enumeration is an object with its case as the one key, and an unnamed value is stored as
  // _0. Optional parts that are unset are left out, but regionCode is written even when empty. The
  // bastion case nests a second enumeration in the same form.
  const std::pair<Spec::Location, std::string> locations[] = {
      {Spec().location, R"({"fastest":{}})"},
      {Spec::Random{}, R"({"random":{}})"},
      {Spec::specificCountry().location, R"({"region":{"code":"NZ"}})"},
      {Spec::specificCityServer().location,
       R"({"exact":{"_0":{"paid":{}},"number":456,"subregion":"Sampletown","regionCode":"PL"}})"},
      {Spec::specificCountryServer().location,
       R"({"exact":{"_0":{"free":{}},"number":123,"regionCode":"PL"}})"},
      {Spec::Exact{.logicalID = "id"}, R"({"exact":{"_0":{"free":{}},"logicalID":"id","regionCode":""}})"},
      {Spec::bastionFastest().location, R"({"bastion":{"_0":{"fastest":{}}}})"},
      {Spec::bastionCountry().location, R"({"bastion":{"_0":{"fastestHop":{"to":"US"}}}})"},
      {Spec::bastionCountryHop().location, R"({"bastion":{"_0":{"hop":{"to":"US","via":"CA"}}}})"},
      {Spec::Gateway{"office"}, R"({"gateway":{"name":"office"}})"},
  };
  for (const auto& [location, text] : locations) {
    // Without a profile there is no profileId key, whereas an empty feature list is still written.
    expectJSONForm(Spec{location}, R"({"features":[],"location":)" + text + "}");
  }
  // The features go in as tor, p2p, streaming, smart and are expected the other way round, so the
  // order of insertion isn't what is stored. The order of an object's keys is free: here location
  // precedes features, above it follows.
  expectJSONForm(
      Spec{Spec::Fastest{}, {Spec::Tor{}, Spec::P2P{}, Spec::Streaming{}, Spec::Smart{"PL", "US"}}, "work"},
      R"({"location":{"fastest":{}},"profileId":"work","features":[
                     {"smart":{"hostCountryCode":"PL","exitCountryCode":"US"}},{"streaming":{}},{"p2p":{}},{"tor":{}}]})");
}

TEST(ConnectionSpec, AFailureNamesTheEnumerationOrTheKey) {
  const auto twoCases = decodingErrorOf<Spec>(R"({"location":{"fastest":{},"random":{}},"features":[]})");
  // The error carries the type that found two keys, the nested enumeration, while the path says
  // where in the spec it was.
  EXPECT_THAT(twoCases.type, testing::EndsWith("ConnectionSpec::Location"));
  EXPECT_EQ(twoCases.codingPath, std::vector<std::string>{"location"});
  // The list of features is required, even if there are none.
  EXPECT_EQ(decodingErrorOf<Spec>(R"({"location":{"fastest":{}}})").key, "features");
  EXPECT_EQ(decodingErrorOf<Spec::Location>(R"({"exact":{"regionCode":"PL"}})").key, "_0");
}

TEST(ConnectionSpec, DerivedValuesLeaveTheProfile) {
  const Spec spec{Spec::Region{"PL"}, {Spec::Streaming{}}, "work"};
  // A changed location keeps the features but drops the profile "work", so the result no longer
  // passes for that profile's own spec.
  EXPECT_EQ(spec.with(Spec::Random{}), (Spec{Spec::Random{}, {Spec::Streaming{}}}));
  // The features are replaced, not extended: streaming is gone and only tor and p2p remain.
  EXPECT_EQ(spec.withAllFeatures(), (Spec{Spec::Region{"PL"}, {Spec::Tor{}, Spec::P2P{}}}));
  // A region has no server number to replace, so the location comes back unchanged.
  EXPECT_EQ(spec.location.withServer(7), spec.location);
}

TEST(ConnectionSpec, FeaturesConvertOnlyToAndFromSingleServerBits) {
  using Feature = Spec::Feature;
  EXPECT_EQ(Feature::fromServerFeature(ServerFeature::streaming)->description(), "Streaming");
  EXPECT_EQ(Feature::fromServerFeature(ServerFeature::p2p)->description(), "P2P");
  EXPECT_EQ(Feature::fromServerFeature(ServerFeature::tor)->description(), "TOR");
  // A combination of two bits is not one feature, and is refused instead of being reduced to
  // either.
  EXPECT_EQ(Feature::fromServerFeature(ServerFeature::streaming + ServerFeature::p2p), std::nullopt);
  // Bastion has a server bit but no matching feature; smart, below, is a feature without a bit.
  EXPECT_EQ(Feature::fromServerFeature(ServerFeature::bastion), std::nullopt);
  EXPECT_EQ(Feature(Spec::Smart{"PL", "US"}).serverFeature(), std::nullopt);
}

TEST(DomainValues, EqualityAndHashingCoverEveryField) {
  // Each pair that is easily confused is here: an unset profile and an empty one, the two smart
  // country codes swapped, and an unset server number and 0.
  expectDistinct<Spec>({{},
                        {.profileId = ""},
                        {.features = {Spec::Smart{"PL", "US"}}},
                        {.features = {Spec::Smart{"US", "PL"}}},
                        {Spec::Exact{}},
                        {Spec::Exact{.number = 0}},
                        {Spec::Exact{.tier = Spec::Paid{}}},
                        Spec::bastionFastest()});
  // Each later entry changes a single field of the first, so a field that was ignored would make
  // the two collapse into one.
  expectDistinct<RecentConnection>({{},
                                    {.pinnedDate = platform::Date()},
                                    {.underMaintenance = true},
                                    {.connectionDate = platform::referenceDate},
                                    {.connection = Spec::specificCity()}});
  // Recent{} holds a default spec, whose location is also fastest, so the case itself must count
  // as well as its content.
  expectDistinct<DefaultConnectionPreference>(
      {Spec::Fastest{}, MostRecent{}, Recent{}, Recent{{.profileId = "a"}}});
  // Several changes hold the same true, so the kind of change has to enter the comparison and the
  // hash along with its value.
  std::vector<ConnectionFeatureChange> changes = {
      TunnelFeature(TunnelBlockwellChange{}), TunnelFeature(KillSwitchChange{true}),
      TunnelFeature(AllowLANChange{true}),    AgentFeature(BlockwellType::off),
      AgentFeature(NATType::strictNAT),       AgentFeature(VPNPacerChange{true}),
      AgentFeature(VPNPacerChange{false})};
  for (const auto& protocol : ConnectionProtocol::allCases) changes.emplace_back(TunnelFeature(protocol));
  expectDistinct(changes);
}

TEST(ServerFeature, TextFormsKeepBitOrderAndShowUnnamedBitsAsEmpty) {
  // The bits are read from the lowest up: 9 is 1 + 8, bastion and streaming, and 54 is 2 + 4 + 16
  // + 32. A bit without a name, such as 64, still takes a place in the list as an empty text,
  // hence "free," with its comma. INT64_MIN has just the sign bit set, which a walk over the bits
  // must reach without treating the number as negative.
  const struct {
    std::int64_t bits;
    std::string_view description, paid, free;
  } cases[] = {
      {0, "[]", "", "free"},
      {9, R"(["bastion", "streaming"])", "bastion,streaming", "free,bastion,streaming"},
      {54, R"(["tor", "p2p", "ipv6", "restricted"])", "tor,p2p,ipv6,restricted",
       "free,tor,p2p,ipv6,restricted"},
      {64, R"([""])", "", "free,"},
      {INT64_MIN, R"([""])", "", "free,"},
  };
  for (const auto& [bits, description, paid, free] : cases) {
    const auto features = read<ServerFeature>(std::to_string(bits));
    EXPECT_EQ(features.description(), description);
    EXPECT_EQ(features.commaSeparatedList(false), paid);
    EXPECT_EQ(features.commaSeparatedList(true), free);
  }
}

TEST(Protocols, EveryChoiceHasItsFormItsNameAndItsBit) {
  // The rows follow ConnectionProtocol::allCases from its second element on; the first is the
  // smart protocol, checked apart. A new or moved case needs the same change here.
  const struct {
    std::string form, name;
    std::int64_t bit;
  } fixed[] = {
      {R"({"rawValue":0})", "IKEv2", 1},
      {R"({"rawValue":1,"transportProtocol":"tcp"})", "OpenVPNTCP", 32},
      {R"({"rawValue":1,"transportProtocol":"udp"})", "OpenVPNUDP", 16},
      {R"({"rawValue":2,"transportProtocol":"udp"})", "WireGuardUDP", 2},
      {R"({"rawValue":2,"transportProtocol":"tcp"})", "WireGuardTCP", 4},
      {R"({"rawValue":2,"transportProtocol":"tls"})", "WireGuardTLS", 8},
  };
  expectJSONForm(ConnectionProtocol::allCases[0], R"({"smartProtocol":true})");
  EXPECT_TRUE(ConnectionProtocol::allCases[0].requiresSystemExtension());
  for (std::size_t i = 0; i < std::size(fixed); ++i) {
    // Skips the smart protocol at index 0, so row 0 meets element 1, IKEv2.
    const ConnectionProtocol choice = ConnectionProtocol::allCases[i + 1];
    expectJSONForm(choice, R"({"vpnProtocol":)" + fixed[i].form + "}");
    EXPECT_EQ(choice.vpnProtocol()->apiDescription(), fixed[i].name);
    EXPECT_EQ(protocolSupport(*choice.vpnProtocol()).rawValue, fixed[i].bit);
    // Among the fixed protocols IKEv2 alone does without the system extension.
    EXPECT_EQ(choice.requiresSystemExtension(), fixed[i].name != "IKEv2");
  }
  // All six bits together: 1 + 2 + 4 + 8 + 16 + 32.
  expectJSONForm(ProtocolSupport::fromVpnProtocols(VpnProtocol::allCases), "63");
  // 99 is 1 + 2 + 32 + 64. The unnamed 64 is skipped here, unlike in ServerFeature, where it shows
  // as an empty text.
  EXPECT_EQ(read<ProtocolSupport>("99").description(), "IKEv2, WireGuardUDP, OpenVPNTCP");

  ProtocolSupport support = ProtocolSupport::ikev2 + ProtocolSupport::openVPNTCP;
  EXPECT_TRUE(support.isSubset(ProtocolSupport::all) && ProtocolSupport::all.isSuperset(support));
  EXPECT_FALSE(support.isSuperset(ProtocolSupport::all));
  // update returns the part that was already present. The TLS bit is new, so nothing comes back
  // and the value grows from 33 to 41.
  EXPECT_EQ(support.update(ProtocolSupport::wireGuardTLS), std::nullopt);
  // Of the two bits passed in, IKEv2 was there and is returned; WireGuardUDP is added, which makes
  // 43.
  EXPECT_EQ(support.update(ProtocolSupport::ikev2 + ProtocolSupport::wireGuardUDP), ProtocolSupport::ikev2);
  EXPECT_EQ(support.rawValue, 1 + 2 + 8 + 32);
}

TEST(Protocols, AreReadLenientlyButNotBlindly) {
  // A missing, false or null choice is read as the smart protocol, so incomplete data still gives
  // a usable value.
  for (const auto* text : {"{}", R"({"smartProtocol":false})", R"({"vpnProtocol":null})"}) {
    EXPECT_EQ(read<ConnectionProtocol>(text), ConnectionProtocol(SmartProtocol{})) << text;
  }
  // A named protocol wins over the smart flag when both are stored.
  EXPECT_EQ(read<ConnectionProtocol>(R"({"smartProtocol":true,"vpnProtocol":{"rawValue":0}})").vpnProtocol(),
            VpnProtocol(Ike{}));
  // WireGuard falls back to UDP if its transport is missing or unknown.
  for (const auto* text : {R"({"rawValue":2})", R"({"rawValue":2,"transportProtocol":"quic"})"}) {
    EXPECT_EQ(read<VpnProtocol>(text), VpnProtocol(WireGuard{WireGuardTransport::udp})) << text;
  }
  // For OpenVPN, tls is not such a fallback case: the text is a known transport that this protocol
  // can't use, so reading fails.
  EXPECT_EQ(decodingErrorOf<VpnProtocol>(R"({"rawValue":1,"transportProtocol":"tls"})").kind,
            Kind::dataCorrupted);
  EXPECT_EQ(decodingErrorOf<ConnectionProtocol>(R"(["smartProtocol"])").kind, Kind::typeMismatch);
  // An unknown protocol number raises the protocol's own error with the number in it, not a
  // general decoding error.
  EXPECT_THAT([] { read<ConnectionProtocol>(R"({"vpnProtocol":{"rawValue":7}})"); },
              testing::Throws<Error>(
                  testing::Truly([](const Error& error) { return error.is(VpnProtocol::CodingError{7}); })));
}

TEST(ConnectionIntent, TakesBouncingFromTheEndpointWhenBuiltButNotWhenRead) {
  // The label "3" is what bouncing must be taken from. IKEv2 has an entry without an address, to
  // be stored as null, and the p2p feature is stored as 4.
  const Server server{{"l", "PL#1", "PL", "PL", {}, 2, ServerFeature::p2p},
                      {.id = "e",
                       .exitIp = "192.0.2.2",
                       .domain = "pl.example",
                       .status = 1,
                       .label = "3",
                       .protocolEntries = {{{"IKEv2", {}}, {"WireGuardTLS", {{"192.0.2.9", {{443}}}}}}}}};
  const TunnelSettings tunnel{WireGuardTransport::tls, {443, 80}, {true, false}};
  // Bouncing starts as "old", unlike the endpoint's label, so the result tells which of the two
  // was used.
  const VPNConnectionFeatures features{BlockwellType::level2, true, "old", NATType::moderateNAT, false, true};
  // Left without its closing brace, so that the longer form can continue it and the preparation
  // intent can just close it.
  const std::string head = R"({"spec":{"location":{"fastest":{}},"features":[]},"server":{
      "logical":{"id":"l","name":"PL#1","entryCountryCode":"PL","exitCountryCode":"PL","tier":2,"feature":4},
      "endpoint":{"id":"e","exitIp":"192.0.2.2","domain":"pl.example","status":1,"label":"3",
                  "protocolEntries":{"IKEv2":null,"WireGuardTLS":{"ipv4":"192.0.2.9","ports":[443]}}}})";
  const auto stored = [&](const std::string& bouncing) {
    return head + R"(,
      "tunnelSettings":{"transport":"tls","ports":[443,80],"features":{"killSwitch":true,"excludeLocalNetworks":false}},
      "features":{"BlockwellLevel":2,"SplitTCP":true,"RandomNAT":1,"SafeMode":false,"PortForwarding":true,
                  "Bouncing":")" +
           bouncing + "\"}}";
  };

  // Building the intent replaces "old" with the endpoint's label, "3".
  expectJSONForm(ServerConnectionIntent({}, server, tunnel, features), stored("3"));
  // Reading must keep what was stored. If it applied the label again, the result would hold "3"
  // and differ from the features passed in.
  EXPECT_EQ(read<ServerConnectionIntent>(stored("old")).features(), features);
  // A server without a label clears the old value instead of letting it stand.
  EXPECT_EQ(ServerConnectionIntent({}, Server(), tunnel, features).features().bouncing, std::nullopt);
  expectJSONForm(ConnectionPreparationIntent{{}, server}, head + "}");
  // Older or shorter data without a NAT entry gets the strict type.
  EXPECT_EQ(read<VPNConnectionFeatures>(R"({"BlockwellLevel":0,"SplitTCP":false})").natType,
            NATType::strictNAT);
  EXPECT_EQ(server.endpoint.protocolEntries->description(),
            "\tIKEv2 -> (nil)\n\tWireGuardTLS -> 192.0.2.9:443\n");
}

TEST(DomainValues, PreferencesAndTriggersHaveTheirStoredForms) {
  // The pair is unpacked by position, fastest first.
  const auto [fastest, mostRecent] = DefaultConnectionPreference::staticPreferences();
  expectJSONForm(fastest, R"({"fastest":{}})");
  expectJSONForm(mostRecent, R"({"mostRecent":{}})");
  expectJSONForm(DefaultConnectionPreference(Recent{}),
                 R"({"recent":{"_0":{"location":{"fastest":{}},"features":[]}}})");
  expectJSONForm(VPNTrigger::newConnection, R"("new_connection")");
}

TEST(RecentConnection, CountsDatesFrom2001AndIsIdentifiedByItsConnectionAlone) {
  RecentConnection entry{.connectionDate = platform::referenceDate};
  const std::string rest =
      R"("underMaintenance":false,"connectionDate":0,"connection":{"location":{"fastest":{}},"features":[]}})";
  // The date is stored as seconds from the reference date, so that date itself is 0. Being
  // unpinned leaves out the key.
  expectJSONForm(entry, "{" + rest);
  // A quarter second shows that fractions survive.
  entry.pinnedDate = platform::referenceDate + platform::Date::duration(1.25);
  expectJSONForm(entry, R"({"pinnedDate":1.25,)" + rest);
  // The entries differ in their dates but have the same connection, and so the same identity.
  EXPECT_EQ(entry.id(), RecentConnection::defaultFastest().id());

  std::unordered_set<std::string> identities;
  std::vector<bool> pinned;
  for (const RecentConnection& sample : RecentConnection::sampleData()) {
    identities.insert(sample.id());
    pinned.push_back(sample.pinned());
  }
  // All seven samples have connections of their own, and the two pinned ones come first.
  EXPECT_EQ(identities.size(), 7);
  EXPECT_EQ(pinned, (std::vector{true, true, false, false, false, false, false}));
}

}  // namespace
}  // namespace tavoro::domain
