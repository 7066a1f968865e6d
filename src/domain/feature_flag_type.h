#pragma once

#include <concepts>
#include <string_view>

#include "platform/coding/raw_value.h"

namespace tavoro::domain {

/// An enumeration of remote feature flags, whose raw values are their names at the service.
template <class Flag>
concept FeatureFlagTypeProtocol = std::same_as<platform::RawValue<Flag>, std::string_view>;

template <FeatureFlagTypeProtocol Flag>
constexpr bool isPresent(std::string_view rawValue) {
  return fromRawValue<Flag>(rawValue).has_value();
}

}  // namespace tavoro::domain
