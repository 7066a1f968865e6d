#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavoro::platform {

/// Bytes that are not a text.
using Data = std::vector<std::uint8_t>;

inline Data toData(std::string_view text) {
  return {text.begin(), text.end()};
}

/// The same bytes, unchecked. The view lasts as long as `data`.
inline std::string_view asText(const Data& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace tavoro::platform
