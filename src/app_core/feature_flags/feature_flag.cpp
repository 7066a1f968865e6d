#include "app_core/feature_flags/feature_flag.h"

#include <algorithm>

#include <boost/container_hash/hash.hpp>

#include "platform/coding/coding.h"

namespace tavoro::app_core {
namespace {

template <class... Fields>
std::size_t hashOf(const Fields&... fields) {
  std::size_t seed = 0;
  (boost::hash_combine(seed, std::hash<Fields>()(fields)), ...);
  return seed;
}

}  // namespace

FeatureFlagVariantPayloadValue FeatureFlagVariantPayloadValue::decode(const platform::Decoder& decoder) {
  if (!decoder.isString())
    decoder.typeMismatch(typeid(FeatureFlagVariantPayloadValue), "Wrong type for MyValue");
  return string(decoder.string());
}

void FeatureFlagVariantPayloadValue::encode(const platform::Encoder& encoder) const {
  encoder.encode(stringValue);
}

std::size_t FeatureFlagVariantPayload::hashValue() const {
  return hashOf(type, value);
}

std::size_t FeatureFlagVariant::hashValue() const {
  return hashOf(name, enabled, payload);
}

std::size_t FeatureFlag::hashValue() const {
  return hashOf(name, enabled, variant);
}

std::size_t FeatureFlags::hashValue() const {
  std::size_t hash = flags.size();
  for (const FeatureFlag& flag : flags) hash = hashOf(hash, flag);
  return hash;
}

std::optional<FeatureFlag> FeatureFlags::find(std::string_view name) const {
  const auto flag = std::ranges::find(flags, name, &FeatureFlag::name);
  return flag != flags.end() ? std::optional(*flag) : std::nullopt;
}

void FeatureFlags::upsert(FeatureFlag flag) {
  const auto namesake = std::ranges::find(flags, flag.name, &FeatureFlag::name);
  if (namesake != flags.end()) {
    *namesake = std::move(flag);
  } else {
    flags.push_back(std::move(flag));
  }
}

}  // namespace tavoro::app_core
