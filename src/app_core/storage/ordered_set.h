#pragma once

#include <vector>

#include "foundation/collections.h"
#include "platform/coding/coding.h"

namespace tavoro::app_core {

/// Each element once, in the order in which they were added. In JSON an array, without repetitions.
template <class T>
class OrderedSet {
 public:
  OrderedSet() = default;
  /// Later repetitions are dropped.
  explicit OrderedSet(const std::vector<T>& elements) : elements_(foundation::uniqued(elements)) {}

  const std::vector<T>& elements() const { return elements_; }

  bool operator==(const OrderedSet&) const = default;

  static OrderedSet decode(const platform::Decoder& decoder) {
    const auto elements = decoder.decode<std::vector<T>>();
    OrderedSet set(elements);
    if (set.elements_.size() != elements.size()) decoder.dataCorrupted("An element of a set is repeated.");
    return set;
  }

  void encode(const platform::Encoder& encoder) const { encoder.encode(elements_); }

 private:
  std::vector<T> elements_;
};

}  // namespace tavoro::app_core
