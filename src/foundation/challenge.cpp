/*
 * Builds a provider without challenge data, using one lambda for both functions.
 */
#include "foundation/challenge.h"

#include <nlohmann/json.hpp>

namespace tavoro::foundation {

ChallengeParametersProvider ChallengeParametersProvider::empty() {
  // Braces would make a list of two elements, the number 1 and the object.
  const auto oneEmptyObject = [] { return Parameters(1, nlohmann::json::object()); };
  return {"", oneEmptyObject, oneEmptyObject};
}

}  // namespace tavoro::foundation
