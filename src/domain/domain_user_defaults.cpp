/*
 * Opens the application group's user defaults on the first call and returns the same object from
 * then on.
 */
#include "domain/domain_user_defaults.h"

#include "domain/domain_constants.h"
#include "platform/dependencies/immortal.h"
#include "platform/error/fatal_error.h"

namespace tavoro::domain {

const platform::UserDefaults& domainUserDefaults() {
  const std::string& group = DomainConstants::AppGroups::main();
  static platform::Immortal<std::optional<platform::UserDefaults>> suite(
      platform::UserDefaults::suite(group));
  // The dereference below needs a value, so a suite that could not be opened ends here, with the
  // group's name in the message.
  if (!*suite) platform::fatalError("unable to open the user defaults of the application group " + group);
  return **suite;
}

}  // namespace tavoro::domain
