#pragma once

#include <string_view>
#include <utility>

#include "domain/feature_flag_type.h"

namespace tavoro::app_core {

/// A case of any enumeration of flags. Nothing else converts to it, so a flag is never named by a bare text.
class AnyFeatureFlagType {
 public:
  template <domain::FeatureFlagTypeProtocol Flag>
  AnyFeatureFlagType(Flag flag) : rawValue_(platform::rawValue(flag)) {
    constexpr auto cases = allCases<Flag>();
    [&]<std::size_t... index>(std::index_sequence<index...>) {
      ((cases[index] == flag ? caseName_ = spelling<cases[index]>() : caseName_), ...);
    }
    (std::make_index_sequence<cases.size()>());
  }

  /// Its name at the service.
  std::string_view rawValue() const { return rawValue_; }
  /// Its name in the source, for the log.
  std::string_view caseName() const { return caseName_; }

 private:
  template <auto enumerator>
  static auto spelling() {
    std::string_view signature = __PRETTY_FUNCTION__;  // ends in "enumerator = Type::name]"
    signature.remove_suffix(1);
    return signature.substr(signature.rfind(':') + 1);
  }

  std::string_view rawValue_;
  std::string_view caseName_;
};

}  // namespace tavoro::app_core
