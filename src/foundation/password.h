#pragma once

#include <string_view>

#include "foundation/option_set.h"
#include "platform/error/error.h"

namespace tavoro::foundation {

struct PasswordRestrictions : OptionSet<PasswordRestrictions> {
  static const PasswordRestrictions notEmpty;
  /// Characters as the user sees them.
  static const PasswordRestrictions atLeastEightCharactersLong;
  static const PasswordRestrictions default_;

  /// Those of these restrictions that `password` breaks.
  PasswordRestrictions failedRestrictions(std::string_view password) const;
};

inline constexpr PasswordRestrictions PasswordRestrictions::notEmpty = fromBitPosition(0);
inline constexpr PasswordRestrictions PasswordRestrictions::atLeastEightCharactersLong = fromBitPosition(1);
inline constexpr PasswordRestrictions PasswordRestrictions::default_ = notEmpty + atLeastEightCharactersLong;

enum class PasswordValidationError {
  passwordEmpty,
  passwordShouldHaveAtLeastEightCharacters,
  passwordNotEqual,
  passwordPolicyViolation
};
Error toError(PasswordValidationError error);

class PasswordValidator {
 public:
  virtual ~PasswordValidator() = default;

  /// Throws the `PasswordValidationError` that the user should put right first.
  virtual void validate(PasswordRestrictions restrictions, std::string_view password,
                        std::string_view confirmPassword) const;
};

}  // namespace tavoro::foundation
