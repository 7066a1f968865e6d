/*
 * Explains in sentences which parts of a split-tunnelling configuration have no effect. Each key
 * of the dictionary is looked up in a small table of rules, which says how a member of that list
 * must look to match a flow. Lists are checked for their type first and then member by member. The
 * dictionary is only read.
 */
#include "ferrolite/configuration_warnings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <arpa/inet.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "platform/coding/json_text.h"

namespace tavoro::ferrolite {
namespace {

bool isAbsolutePath(const std::string& text) {
  return text.starts_with('/');
}

/// The manager compares the text with the one that it writes for a destination, which is exactly this form.
bool isDottedDecimalIPv4(const std::string& text) {
  std::array<unsigned char, 4> bytes{};
  return ::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1;
}

/// How each list's members are met by a flow.
struct ListRule {
  std::string_view key;
  bool (*canMatch)(const std::string& member);
  std::string_view unmatchable;
};

// The message for an unknown key names these entries by index, so a fourth rule also needs a place
// in that text.
constexpr std::array<ListRule, 3> listRules{{
    {"appIDs", isAbsolutePath, "is not an absolute path and so matches no program"},
    {"ips", isDottedDecimalIPv4,
     "is not an IPv4 address in dotted-decimal form and so matches no destination"},
    {"dnsServers", isDottedDecimalIPv4,
     "is not an IPv4 address in dotted-decimal form and so matches no DNS server"},
}};

constexpr std::string_view modeKey = "ferroliteMode";

/// A value as JSON on one line, cut short where it would swamp the message.
std::string excerpt(const nlohmann::json& value) {
  constexpr std::size_t longest = 80;
  std::string text = platform::dumpJSON(value);
  if (text.size() <= longest) return text;
  // The cut must not split a UTF-8 character. Bytes of the form 10xxxxxx continue a character, so
  // the end moves back to the byte that starts it, and the whole character is dropped. If a
  // two-byte character fills positions 79 and 80, 79 bytes remain before the dots.
  std::size_t end = longest;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) --end;
  text.resize(end);
  return text + "...";
}

void checkList(const ListRule& rule, const nlohmann::json& list, std::vector<std::string>& warnings) {
  if (!list.is_array()) {
    warnings.push_back(
        fmt::format(R"("{}" is {}, not a list of texts, so it is read as empty)", rule.key, excerpt(list)));
    return;
  }
  // One member of another type empties the whole list, so only the first is reported and the
  // remaining members are not judged.
  const auto stranger = std::ranges::find_if_not(list, &nlohmann::json::is_string);
  if (stranger != list.end()) {
    warnings.push_back(
        fmt::format(R"("{}" holds {}, which is not a text, so the whole list is read as empty)", rule.key,
                    excerpt(*stranger)));
    return;
  }
  for (const auto& member : list) {
    // Every member is known to be a string here. Otherwise get_ref would throw.
    if (!rule.canMatch(member.get_ref<const std::string&>()))
      warnings.push_back(
          fmt::format(R"("{}" holds {}, which {})", rule.key, excerpt(member), rule.unmatchable));
  }
}

}  // namespace

std::vector<std::string> configurationWarnings(const nlohmann::json& dictionary) {
  std::vector<std::string> warnings;
  // Without an object there are no keys to report on.
  if (!dictionary.is_object()) return warnings;
  for (const auto& [key, value] : dictionary.items()) {
    const auto* rule = std::ranges::find(listRules, key, &ListRule::key);
    if (rule != listRules.end()) {
      checkList(*rule, value, warnings);
    } else if (key != modeKey) {
      // The value of the mode key is not checked, so only keys that are neither a list nor the
      // mode arrive here. Passing the key through excerpt quotes, escapes and shortens it like a
      // value.
      warnings.push_back(fmt::format(
          R"(The unknown key {} is ignored, and with it {}; the keys are "{}", "{}", "{}" and "{}")",
          excerpt(key), excerpt(value), modeKey, listRules[0].key, listRules[1].key, listRules[2].key));
    }
  }
  return warnings;
}

}  // namespace tavoro::ferrolite
