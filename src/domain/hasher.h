#pragma once

#include <optional>
#include <set>
#include <variant>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "platform/runtime/time.h"

namespace tavoro::domain {

/// Works out a `hashValue()`. A record is hashed by its `codingFields`, so that no field can be forgotten. Of
/// a case without them, the payload is its `value`, its `transport` or its `stringValue`.
class Hasher {
 public:
  template <class T>
  static std::size_t hash(const T& value) {
    Hasher hasher;
    hasher.feed(value);
    return hasher.seed_;
  }

  void operator()(const char* /*key*/, const auto& field) { feed(field); }

 private:
  template <class T>
  void feed(const T& value) {
    if constexpr (requires { T::codingFields(value, *this); }) {
      T::codingFields(value, *this);
    } else if constexpr (requires { value.valueless_by_exception(); }) {
      feed(value.index());
      std::visit([this](const auto& payload) { this->feed(payload); }, value);
    } else if constexpr (requires { value.value; }) {
      feed(value.value);
    } else if constexpr (requires { value.transport; }) {
      feed(value.transport);
    } else if constexpr (requires { value.stringValue; }) {
      feed(value.stringValue);
    } else if constexpr (!std::is_empty_v<T>) {
      boost::hash_combine(seed_, value);
    }
  }

  template <class T>
  void feed(const std::optional<T>& value) {
    feed(value.has_value());
    if (value) feed(*value);
  }

  template <class T>
  void feed(const std::set<T>& members) {
    for (const T& member : members) feed(member);
  }

  template <class T>
  void feed(const std::vector<T>& elements) {
    feed(elements.size());
    for (const T& element : elements) feed(element);
  }

  void feed(platform::Date date) { feed(date.time_since_epoch().count()); }

  std::size_t seed_ = 0;
};

}  // namespace tavoro::domain
