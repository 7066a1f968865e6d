#include "ferrolite/configuration_warnings.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace tavoro::ferrolite {
namespace {

using nlohmann::json;
using testing::ElementsAre;

const std::string theKeys = R"(the keys are "ferroliteMode", "appIDs", "ips" and "dnsServers")";

std::string notIPv4(const std::string& key, const std::string& value, const std::string& what) {
  return "\"" + key + "\" holds \"" + value +
         "\", which is not an IPv4 address in dotted-decimal form and so matches no " + what;
}

TEST(ConfigurationWarnings, NameEachKeyAndValueThatIsIgnoredOrCanNeverMatch) {
  const struct {
    const char* dictionary;
    std::vector<std::string> warnings;
  } cases[] = {
      {R"({"ferroliteMode": "inclusion", "appIDs": ["/usr/bin/curl"], "ips": ["192.0.2.1", "0.0.0.0"],
           "dnsServers": ["255.255.255.255"]})",
       {}},
      {R"({"ferroliteMode": "sideways", "appIDs": [], "ips": [], "dnsServers": []})", {}},
      {"{}", {}},
      {R"({"ferroliteMode": "inclusion", "appIds": ["/usr/bin/curl"]})",
       {R"(The unknown key "appIds" is ignored, and with it ["/usr/bin/curl"]; )" + theKeys}},
      {R"({"dnsServer": "192.0.2.53", "Ferrolite\nMode": 1})",
       {R"(The unknown key "Ferrolite\nMode" is ignored, and with it 1; )" + theKeys,
        R"(The unknown key "dnsServer" is ignored, and with it "192.0.2.53"; )" + theKeys}},
      {R"({"appIDs": "/usr/bin/curl", "ips": {"192.0.2.1": true}, "dnsServers": null})",
       {R"("appIDs" is "/usr/bin/curl", not a list of texts, so it is read as empty)",
        R"("dnsServers" is null, not a list of texts, so it is read as empty)",
        R"("ips" is {"192.0.2.1":true}, not a list of texts, so it is read as empty)"}},
      {R"({"appIDs": ["/usr/bin/curl", ["/bin/ls"], 2], "ips": ["192.0.2.1", 3]})",
       {R"("appIDs" holds ["/bin/ls"], which is not a text, so the whole list is read as empty)",
        R"("ips" holds 3, which is not a text, so the whole list is read as empty)"}},
      {R"({"appIDs": ["curl", "/bin/ls", "", "~/bin/tool"]})",
       {R"("appIDs" holds "curl", which is not an absolute path and so matches no program)",
        R"("appIDs" holds "", which is not an absolute path and so matches no program)",
        R"("appIDs" holds "~/bin/tool", which is not an absolute path and so matches no program)"}},
      {R"({"ips": ["1.2.3", "2001:db8::1", "192.0.2.01", " 192.0.2.1", "192.0.2.256", "192.0.2.1"],
           "dnsServers": ["dns.example", "192.0.2.53"]})",
       {notIPv4("dnsServers", "dns.example", "DNS server"), notIPv4("ips", "1.2.3", "destination"),
        notIPv4("ips", "2001:db8::1", "destination"), notIPv4("ips", "192.0.2.01", "destination"),
        notIPv4("ips", " 192.0.2.1", "destination"), notIPv4("ips", "192.0.2.256", "destination")}},
  };
  for (const auto& [dictionary, warnings] : cases) {
    SCOPED_TRACE(dictionary);
    EXPECT_EQ(configurationWarnings(json::parse(dictionary)), warnings);
  }
}

TEST(ConfigurationWarnings, CutALongValueShortBetweenCharacters) {
  std::string accents;
  for (int count = 0; count < 100; ++count) accents += "\u00E9";
  std::string kept;
  for (int count = 0; count < 39; ++count) kept += "\u00E9";
  EXPECT_THAT(configurationWarnings(json{{"note", accents}}),
              ElementsAre("The unknown key \"note\" is ignored, and with it \"" + kept + "...; " + theKeys));
}

}  // namespace
}  // namespace tavoro::ferrolite
