#include "logging/collection/redaction.h"

#include <re2/re2.h>

#include "platform/dependencies/dependencies.h"
#include "platform/host/process_info.h"

namespace tavoro::logging {
namespace {

// As Latin-1 every byte is a character, so damaged UTF-8 hides no match.
std::string replacingMatches(std::string text, const std::string& pattern, const char* replacement) {
  RE2::GlobalReplace(&text, RE2(pattern, RE2::Latin1), replacement);
  return text;
}

}  // namespace

std::string redactingUsername(std::string text) {
  const std::string name = platform::dependency<platform::UserNameKey>();
  if (name.empty()) return text;
  return replacingMatches(std::move(text), RE2::QuoteMeta(name), "<redacted>");
}

std::string maskIPv4(std::string text) {
  return replacingMatches(std::move(text), R"(([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3}))",
                          R"(\1.\2.*.*)");
}

std::string maskIPv6(std::string text) {
  return replacingMatches(std::move(text), "([a-f0-9:]+:+)+[a-f0-9]+", "ip:v6:removed");
}

std::string maskIPs(std::string text) {
  return maskIPv6(maskIPv4(std::move(text)));
}

}  // namespace tavoro::logging
