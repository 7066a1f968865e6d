#pragma once

#include "platform/user_defaults/user_defaults.h"

namespace tavoro::domain {

/// The user defaults of the application group. Stops the process when the group's name cannot name a suite.
const platform::UserDefaults& domainUserDefaults();

}  // namespace tavoro::domain
