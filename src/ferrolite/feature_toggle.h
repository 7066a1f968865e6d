#pragma once

#include "platform/coding/coding_fwd.h"
#include "platform/coding/raw_value.h"

namespace tavoro::ferrolite {

/// Whether split tunnelling is on, and in which mode. One that is off keeps the mode that was last chosen.
class FerroliteFeatureToggle {
 public:
  /// The listed applications and addresses bypass the tunnel, or are bound to it.
  enum class Mode { exclusion, inclusion };

  static FerroliteFeatureToggle disabled(Mode mode) { return {false, mode}; }
  static FerroliteFeatureToggle enabled(Mode mode) { return {true, mode}; }

  /// Off, in exclusion mode.
  FerroliteFeatureToggle() = default;

  bool isEnabled() const { return isEnabled_; }
  Mode mode() const { return mode_; }

  void disable() { isEnabled_ = false; }

  /// Always in exclusion mode, whatever mode was kept.
  void enable() { *this = enabled(Mode::exclusion); }

  /// {"enabled": {"_0": "inclusion"}}
  static FerroliteFeatureToggle decode(const platform::Decoder& decoder);
  void encode(const platform::Encoder& encoder) const;

  bool operator==(const FerroliteFeatureToggle&) const = default;

 private:
  FerroliteFeatureToggle(bool isEnabled, Mode mode) : isEnabled_(isEnabled), mode_(mode) {}

  bool isEnabled_ = false;
  Mode mode_ = Mode::exclusion;
};

constexpr auto rawValues(FerroliteFeatureToggle::Mode) {
  using Mode = FerroliteFeatureToggle::Mode;
  return platform::rawTexts<Mode>({{Mode::exclusion, "exclusion"}, {Mode::inclusion, "inclusion"}});
}

}  // namespace tavoro::ferrolite
