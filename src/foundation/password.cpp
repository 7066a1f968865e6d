/*
 * Checks a password and its confirmation against a chosen set of restrictions and throws the first
 * error that applies, so the order of the checks decides what the user is told.
 */
#include "foundation/password.h"

#include "foundation/unicode.h"

namespace tavoro::foundation {

PasswordRestrictions PasswordRestrictions::failedRestrictions(std::string_view password) const {
  constexpr std::size_t minimumLength = 8;
  PasswordRestrictions broken;
  if (password.empty()) broken.insert(notEmpty);
  // At most eight characters are asked for, since more cannot change the answer.
  if (characters(password, minimumLength).size() < minimumLength) broken.insert(atLeastEightCharactersLong);
  return intersection(broken);
}

Error toError(PasswordValidationError error) {
  return {"PasswordValidationError", static_cast<int>(error)};
}

void PasswordValidator::validate(PasswordRestrictions restrictions, std::string_view password,
                                 std::string_view confirmPassword) const {
  using enum PasswordValidationError;
  const PasswordRestrictions failed = restrictions.failedRestrictions(password);
  const bool isTooShort = failed.contains(PasswordRestrictions::atLeastEightCharactersLong);
  const bool lacksConfirmation =
      restrictions.failedRestrictions(confirmPassword).contains(PasswordRestrictions::notEmpty);

  if (lacksConfirmation && failed.contains(PasswordRestrictions::notEmpty)) throw Error(passwordEmpty);
  // Comes before the comparison: with the default restrictions, "abc" without a confirmation is
  // reported as too short, but "abc" against "abd" as not equal.
  if (lacksConfirmation && isTooShort) throw Error(passwordShouldHaveAtLeastEightCharacters);
  if (password != confirmPassword) throw Error(passwordNotEqual);
  if (isTooShort) throw Error(passwordShouldHaveAtLeastEightCharacters);
}

}  // namespace tavoro::foundation
