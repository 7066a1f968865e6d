#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/feature_flag_type.h"
#include "domain/hashable.h"
#include "platform/coding/coding_fwd.h"

namespace tavoro::app_core {

/// A text, or no usable value. Only a text can be read, and the other is never written.
struct FeatureFlagVariantPayloadValue {
  std::optional<std::string> stringValue;

  static FeatureFlagVariantPayloadValue string(std::string text) { return {std::move(text)}; }
  static FeatureFlagVariantPayloadValue nonDecodable() { return {}; }

  static FeatureFlagVariantPayloadValue decode(const platform::Decoder& decoder);
  void encode(const platform::Encoder& encoder) const;

  bool operator==(const FeatureFlagVariantPayloadValue&) const = default;
  std::size_t hashValue() const { return std::hash<std::optional<std::string>>()(stringValue); }
};

struct FeatureFlagVariantPayload {
  /// As the service names it; never interpreted.
  std::string type;
  FeatureFlagVariantPayloadValue value;

  static void codingFields(auto& self, auto& field) {
    field("type", self.type);
    field("value", self.value);
  }
  bool operator==(const FeatureFlagVariantPayload&) const = default;
  std::size_t hashValue() const;
};

struct FeatureFlagVariant {
  std::string name;
  bool enabled = false;
  std::optional<FeatureFlagVariantPayload> payload;

  static void codingFields(auto& self, auto& field) {
    field("name", self.name);
    field("enabled", self.enabled);
    field("payload", self.payload);
  }
  bool operator==(const FeatureFlagVariant&) const = default;
  std::size_t hashValue() const;
};

/// One flag as the service reports it. Its variant has no say in whether it is on.
struct FeatureFlag {
  std::string name;
  bool enabled = false;
  std::optional<FeatureFlagVariant> variant;

  static void codingFields(auto& self, auto& field) {
    field("name", self.name);
    field("enabled", self.enabled);
    field("variant", self.variant);
  }
  bool operator==(const FeatureFlag&) const = default;
  std::size_t hashValue() const;
};

/// One user's flags. Of several with the same name only the first counts.
struct FeatureFlags {
  std::vector<FeatureFlag> flags;

  static FeatureFlags default_() { return {}; }

  std::size_t flagsCount() const { return flags.size(); }
  bool isEmpty() const { return flags.empty(); }

  std::optional<FeatureFlag> find(std::string_view name) const;

  bool isEnabled(domain::FeatureFlagTypeProtocol auto flag) const {
    const std::optional<FeatureFlag> found = find(rawValue(flag));
    return found && found->enabled;
  }

  /// Takes the place of the flag of its name, or goes to the end.
  void upsert(FeatureFlag flag);

  static void codingFields(auto& self, auto& field) { field("flags", self.flags); }
  bool operator==(const FeatureFlags&) const = default;
  std::size_t hashValue() const;
};

}  // namespace tavoro::app_core
