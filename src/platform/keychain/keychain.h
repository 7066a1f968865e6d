#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/system/data.h"

namespace tavoro::platform {

/// The secrets of one service, kept by the user's Secret Service and nowhere else.
///
/// Every call blocks, for as long as the user takes to unlock the keyring if it must be, and throws `Error`
/// when there is no Secret Service or the keyring stays locked. Safe from any thread.
class Keychain {
 public:
  explicit Keychain(std::string service) : service_(std::move(service)) {}

  /// Nothing when there is no such item.
  std::optional<Data> getData(const std::string& key) const;

  /// Updates the item, or adds it to the default keyring.
  void set(const Data& data, const std::string& key) const;

  /// A missing item is no error.
  void remove(const std::string& key) const;

 private:
  std::string service_;
};

}  // namespace tavoro::platform
