#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/blockwell_type.h"
#include "platform/runtime/time.h"
#include "platform/shared_value/shared.h"

// The small settings in user defaults. Until they are set, they are absent or false.
namespace tavoro::app_core::shared_keys {

platform::SharedKey<std::optional<std::string>> userCountry();
platform::SharedKey<std::optional<std::string>> userIP();
platform::SharedKey<std::optional<platform::Date>> lastLocationRetrieval();
platform::SharedKey<std::optional<std::int64_t>> userTier();
platform::SharedKey<bool> killSwitch();

// These belong to the user who is signed in when the key is made, and are shared with the extensions.
platform::SharedKey<std::optional<domain::BlockwellType>> blockwellLevel();
platform::SharedKey<bool> bastionToggle();

}  // namespace tavoro::app_core::shared_keys
