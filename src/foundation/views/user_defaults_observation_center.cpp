#include "foundation/views/user_defaults_observation_center.h"

namespace tavoro::foundation {

void UserDefaultsObservationCenter::removeObserver(const void* observer) {
  // Ending an observation releases what its callback holds, whose destructor may call this again.
  std::vector<Observation> ended = std::exchange(observations_, {});
  for (Observation& observation : ended) {
    const auto alive = observation.observer.lock();
    if (alive != nullptr && alive.get() != observer) observations_.push_back(std::move(observation));
  }
}

}  // namespace tavoro::foundation
