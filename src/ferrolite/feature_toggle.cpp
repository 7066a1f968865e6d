/*
 * Stores the toggle as an object whose single key is the case name and whose nested object holds
 * the mode under `_0`, and reads it back.
 */
#include "ferrolite/feature_toggle.h"

#include "platform/coding/coding.h"

namespace tavoro::ferrolite {

FerroliteFeatureToggle FerroliteFeatureToggle::decode(const platform::Decoder& decoder) {
  const auto [index, payload] =
      platform::detail::selectCase(decoder, typeid(FerroliteFeatureToggle), {"disabled", "enabled"});
  // `index` follows the order of the names above, so `enabled` has to stay second.
  return {index == 1, payload.container().decode<Mode>("_0")};
}

void FerroliteFeatureToggle::encode(const platform::Encoder& encoder) const {
  encoder.container();
  encoder.member(isEnabled_ ? "enabled" : "disabled").container().encode("_0", mode_);
}

}  // namespace tavoro::ferrolite
