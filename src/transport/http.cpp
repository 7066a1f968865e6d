#include "transport/http.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tavoro::transport {

std::string_view description(HTTPMethod method) {
  constexpr std::array<std::string_view, 4> names{"delete", "get", "post", "put"};
  return names.at(std::to_underlying(method));
}

bool CaseInsensitiveLess::operator()(std::string_view left, std::string_view right) const {
  return std::ranges::lexicographical_compare(left, right, {}, lowercased, lowercased);
}

std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name) {
  const auto found = headers.find(name);
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

}  // namespace tavoro::transport
