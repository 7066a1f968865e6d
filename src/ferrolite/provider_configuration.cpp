#include "ferrolite/provider_configuration.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/coding/json_text.h"

namespace tavoro::ferrolite {
namespace {

using Kind = FerroliteConfigurationError::Kind;

StringSet textsUnder(const char* key, const nlohmann::json& dictionary) {
  const auto list = dictionary.find(key);
  if (list == dictionary.end() || !list->is_array()) return {};
  if (!std::ranges::all_of(*list, &nlohmann::json::is_string)) return {};
  return list->get<StringSet>();
}

}  // namespace

FerroliteProviderConfiguration FerroliteProviderConfiguration::from(const nlohmann::json& dictionary) {
  const auto entry = dictionary.find("ferroliteMode");
  if (entry == dictionary.end() || !entry->is_string())
    throw Error(FerroliteConfigurationError{Kind::missingMode});
  const auto& text = entry->get_ref<const std::string&>();
  const auto mode = fromRawValue<FerroliteFeatureToggle::Mode>(text);
  if (!mode) throw Error(FerroliteConfigurationError{Kind::invalidMode, text});
  return {*mode, textsUnder("appIDs", dictionary), textsUnder("ips", dictionary),
          textsUnder("dnsServers", dictionary)};
}

Error toError(const FerroliteConfigurationError& error) {
  std::string description = R"("ferroliteMode" must be "exclusion" or "inclusion")";
  // Written as JSON, so that the description stays on one line.
  if (error.kind == Kind::invalidMode) description += ", not " + platform::dumpJSON(error.mode);
  return {"FerroliteExtension.FerroliteConfigurationError", std::to_underlying(error.kind), description};
}

}  // namespace tavoro::ferrolite
