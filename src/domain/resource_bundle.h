#pragma once

#include "platform/bundle/bundle.h"

namespace tavoro::domain {

/// "Domain_Domain.bundle", searched for once.
const platform::Bundle& domainResourceBundle();

}  // namespace tavoro::domain
