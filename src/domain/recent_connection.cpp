/*
 * Creates entries for the list of recent connections and derives an entry's identity and hash. The
 * identity is the JSON text of the connection alone, whereas hash and equality also cover the pin
 * date, the maintenance state and the connection date. Two entries can therefore share an `id` and
 * still be unequal.
 */
#include "domain/recent_connection.h"

#include <random>

#include "domain/hasher.h"
#include "platform/coding/coding.h"
#include "platform/runtime/clock.h"

namespace tavoro::domain {

RecentConnection RecentConnection::defaultFastest() {
  return {.connectionDate = platform::currentDate(), .connection = ConnectionSpec::defaultFastest()};
}

std::vector<RecentConnection> RecentConnection::sampleData() {
  using Spec = ConnectionSpec;
  const Spec::Location locations[] = {
      Spec::Fastest{},
      Spec::Region{"NZ"},
      Spec::Region{"US"},
      Spec::Region{"PL"},
      Spec::Region{"CZ"},
      Spec::Bastion{Spec::FastestHop{"AR"}},
      Spec::Bastion{Spec::Hop{.to = "FR", .via = "NZ"}},
  };
  // Pins the first two locations, `Fastest` and the region "NZ".
  constexpr std::size_t pinnedCount = 2;
  std::random_device source;
  std::vector<RecentConnection> entries;
  for (const Spec::Location& location : locations) {
    // The size is read before the new entry is added, so it equals the entry's index: 0 and 1 are
    // below 2 and get a date, 2 to 6 get none.
    entries.push_back(
        {.pinnedDate = entries.size() < pinnedCount ? std::optional(platform::currentDate()) : std::nullopt,
         .underMaintenance = std::bernoulli_distribution()(source),
         .connectionDate = platform::currentDate(),
         .connection = {location}});
  }
  return entries;
}

std::string RecentConnection::id() const {
  // Keys and features are both written in sorted order.
  return platform::JSONEncoder().encodeText(connection);
}

// An entry that is not pinned feeds only a false for `pinnedDate`; a pinned one feeds true and
// then the date.
std::size_t RecentConnection::hashValue() const {
  return Hasher::hash(*this);
}

}  // namespace tavoro::domain
