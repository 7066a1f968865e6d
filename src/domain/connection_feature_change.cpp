#include "domain/connection_feature_change.h"

#include "domain/hasher.h"

namespace tavoro::domain {

std::size_t TunnelFeature::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t AgentFeature::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t ConnectionFeatureChange::hashValue() const {
  return Hasher::hash(*this);
}

}  // namespace tavoro::domain
