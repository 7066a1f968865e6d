/*
 * Supplies the payload-free preferences and hashes a preference by the index of its alternative,
 * then by its payload.
 */
#include "domain/default_connection_preference.h"

#include "domain/hasher.h"

namespace tavoro::domain {

std::array<DefaultConnectionPreference, 2> DefaultConnectionPreference::staticPreferences() {
  return {Fastest{}, MostRecent{}};
}

std::size_t DefaultConnectionPreference::hashValue() const {
  return Hasher::hash(*this);
}

}  // namespace tavoro::domain
