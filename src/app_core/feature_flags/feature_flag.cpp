/*
 * Reads and writes payload values, hashes the flag types and finds flags by name. Both searches go
 * from the front and stop at the first match, so `find` and `upsert` agree on which namesake
 * counts.
 */
#include "app_core/feature_flags/feature_flag.h"

#include <algorithm>

#include "domain/hasher.h"
#include "platform/coding/coding.h"

namespace tavoro::app_core {

using domain::Hasher;

FeatureFlagVariantPayloadValue FeatureFlagVariantPayloadValue::decode(const platform::Decoder& decoder) {
  // A number or an object is refused here; it does not become `nonDecodable`.
  if (!decoder.isString())
    decoder.typeMismatch(typeid(FeatureFlagVariantPayloadValue), "Wrong type for MyValue");
  return string(decoder.string());
}

void FeatureFlagVariantPayloadValue::encode(const platform::Encoder& encoder) const {
  encoder.encode(stringValue);
}

std::size_t FeatureFlagVariantPayload::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t FeatureFlagVariant::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t FeatureFlag::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t FeatureFlags::hashValue() const {
  return Hasher::hash(*this);
}

std::optional<FeatureFlag> FeatureFlags::find(std::string_view name) const {
  const auto flag = std::ranges::find(flags, name, &FeatureFlag::name);
  // A copy, so it outlives later changes to the list.
  return flag != flags.end() ? std::optional(*flag) : std::nullopt;
}

void FeatureFlags::upsert(FeatureFlag flag) {
  const auto namesake = std::ranges::find(flags, flag.name, &FeatureFlag::name);
  // Given A, B, A, a new A replaces the first; the last stays, still hidden from `find`.
  if (namesake != flags.end()) {
    *namesake = std::move(flag);
  } else {
    flags.push_back(std::move(flag));
  }
}

}  // namespace tavoro::app_core
