/*
 * Formats protocol entries as text, singly or as a whole map.
 */
#include "domain/server.h"

#include <fmt/format.h>

namespace tavoro::domain {

std::string ServerProtocolEntry::description() const {
  // Only an unset port list gives "*"; one that is set but empty leaves nothing after the colon.
  return fmt::format("{}:{}", ipv4.value_or("*"), ports ? fmt::to_string(fmt::join(*ports, ",")) : "*");
}

std::string PerProtocolEntries::description() const {
  std::string lines;
  // The map's order sorts the lines by protocol name.
  for (const auto& [protocol, entry] : *this) {
    lines += fmt::format("\t{} -> {}\n", protocol, entry ? entry->description() : "(nil)");
  }
  return lines;
}

}  // namespace tavoro::domain
