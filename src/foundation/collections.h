#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ranges>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavoro::foundation {

/// The elements for which `predicate` holds; all of them when it is empty.
template <class T>
std::vector<T> filter(std::vector<T> elements,
                      const std::type_identity_t<std::function<bool(const T&)>>& predicate) {
  if (predicate) std::erase_if(elements, std::not_fn(predicate));
  return elements;
}

/// The first element with each value of `by`, a member pointer or a function, in order.
template <class T, class Key>
std::vector<T> uniques(const std::vector<T>& elements, Key by) {
  std::unordered_set<std::remove_cvref_t<std::invoke_result_t<Key&, const T&>>> seen;
  std::vector<T> kept;
  for (const T& element : elements) {
    if (seen.insert(std::invoke(by, element)).second) kept.push_back(element);
  }
  return kept;
}

/// Without repeats, in the order of first occurrence.
template <class T>
std::vector<T> uniqued(const std::vector<T>& elements) {
  return uniques(elements, std::identity());
}

/// The element at `index`, when there is one.
template <std::ranges::sized_range Collection>
std::optional<std::ranges::range_value_t<Collection>> safe(const Collection& collection,
                                                           std::ptrdiff_t index) {
  if (index < 0 || index >= std::ranges::ssize(collection)) return std::nullopt;
  return *std::ranges::next(std::ranges::begin(collection), index);
}

/// The first element whose member `id` equals `id`.
template <std::ranges::range Collection, class ID>
std::optional<std::ranges::range_value_t<Collection>> elementWithID(const Collection& collection,
                                                                    const ID& id) {
  for (const auto& element : collection) {
    if (element.id == id) return element;
  }
  return std::nullopt;
}

/// The collection when there is one and it is not empty; else what `defaultValue()` makes.
template <class Collection, std::invocable Make>
Collection unwrappedOr(std::optional<Collection> collection, Make defaultValue) {
  if (collection && !collection->empty()) return *std::move(collection);
  return defaultValue();
}

// `removing` and `appending` change their copy only when `condition` holds.

template <class T>
std::vector<T> removing(std::vector<T> elements, const std::type_identity_t<T>& element,
                        bool condition = true) {
  if (condition) std::erase(elements, element);
  return elements;
}

template <class T, std::ranges::range Others>
requires(!std::convertible_to<Others, T>) std::vector<T> removing(std::vector<T> elements,
                                                                  const Others& others,
                                                                  bool condition = true) {
  for (const auto& other : others) elements = removing(std::move(elements), other, condition);
  return elements;
}

template <class T>
std::vector<T> appending(std::vector<T> elements, std::type_identity_t<T> element, bool condition = true) {
  if (condition) elements.push_back(std::move(element));
  return elements;
}

template <class T>
std::vector<T> appending(std::vector<T> elements, const std::vector<T>& others, bool condition = true) {
  if (condition) elements.insert(elements.end(), others.begin(), others.end());
  return elements;
}

/// `make` gives an element or a vector, and is called only when it is needed.
template <class T, std::invocable Make>
requires(!std::convertible_to<Make, T>) std::vector<T> appending(std::vector<T> elements, Make make,
                                                                 bool condition) {
  if (!condition) return elements;
  return appending(std::move(elements), make());
}

namespace detail {
template <class T>
inline constexpr bool isUniquelyMergeable = false;
template <class T>
inline constexpr bool isUniquelyMergeable<std::vector<T>> = std::is_default_constructible_v<std::hash<T>>;
template <class Key, class Value>
inline constexpr bool isUniquelyMergeable<std::map<Key, Value>> = isUniquelyMergeable<Value>;
}  // namespace detail

/// A vector of hashable elements, or a map of such values to any depth.
template <class T>
concept UniquelyMergeable = detail::isUniquelyMergeable<T>;

/// What is in either, without repeats; the first one's elements come first.
template <UniquelyMergeable T>
T uniquelyMerging(const T& first, const T& second);

template <class Key, UniquelyMergeable Value>
std::map<Key, Value> uniqued(const std::map<Key, Value>& map) {
  return map;
}

/// The entries of both; the values under a common key are uniquely merged.
template <class Key, UniquelyMergeable Value>
std::map<Key, Value> appending(std::map<Key, Value> map, const std::map<Key, Value>& other) {
  for (const auto& [key, value] : other) {
    const auto [entry, isNew] = map.emplace(key, value);
    if (!isNew) entry->second = uniquelyMerging(entry->second, value);
  }
  return map;
}

/// Without the entry `removedKey`, whose value is uniquely merged into every other.
template <class Key, UniquelyMergeable Value>
std::map<Key, Value> flattened(std::map<Key, Value> map, const std::type_identity_t<Key>& removedKey) {
  if (const auto removed = map.extract(removedKey)) {
    for (auto& [key, value] : map) value = uniquelyMerging(value, removed.mapped());
  }
  return map;
}

template <UniquelyMergeable T>
T uniquelyMerging(const T& first, const T& second) {
  return uniqued(appending(first, second));
}

}  // namespace tavoro::foundation
