#include "foundation/os_version.h"

#include <charconv>

#include <fmt/core.h>

#include "foundation/text.h"

namespace tavoro::foundation {

namespace {

std::optional<int> integer(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
  if (error != std::errc() || end != text.end()) return std::nullopt;
  return value;
}

}  // namespace

std::string osString(const platform::OperatingSystemVersion& version) {
  const auto [major, minor, patch] = version;
  if (patch > 0) return fmt::format("{}.{}.{}", major, minor, patch);
  return minor > 0 ? fmt::format("{}.{}", major, minor) : std::to_string(major);
}

std::optional<platform::OperatingSystemVersion> osVersion(std::string_view osString) {
  std::vector<std::string> parts = splitToArray(osString, '.');
  parts.resize(3, "0");
  const auto major = integer(parts[0]);
  const auto minor = integer(parts[1]);
  const auto patch = integer(parts[2]);
  if (!major || !minor || !patch) return std::nullopt;
  return platform::OperatingSystemVersion{*major, *minor, *patch};
}

}  // namespace tavoro::foundation
