#pragma once

#include "platform/keychain/keychain.h"

namespace tavoro::stores {

/// The application's own secrets.
struct KeychainActor : platform::Keychain {
  KeychainActor() : Keychain("TavoroVPN") {}
};

}  // namespace tavoro::stores
