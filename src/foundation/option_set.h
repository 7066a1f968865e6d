#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavoro::foundation {

/// The operations of a set of bits, for the type that derives from it:
///
///     struct Style : OptionSet<Style> { static const Style strong; };
///     inline constexpr Style Style::strong = Style::fromBitPosition(0);
template <class Set, std::integral Raw = std::int64_t>
struct OptionSet {
  Raw rawValue = 0;

  static constexpr Set fromRawValue(Raw rawValue) {
    Set set{};
    set.rawValue = rawValue;
    return set;
  }

  /// Empty for a position that the raw value does not have.
  static constexpr Set fromBitPosition(std::int64_t position) {
    const bool exists = position >= 0 && position < bitCount;
    return fromRawValue(exists ? static_cast<Raw>(std::uint64_t{1} << position) : 0);
  }

  constexpr bool isEmpty() const { return rawValue == 0; }
  /// Whether it holds every member of `other`.
  constexpr bool contains(Set other) const { return (rawValue & other.rawValue) == other.rawValue; }
  constexpr bool isSubset(Set other) const { return subtracting(other).isEmpty(); }
  constexpr bool isSuperset(Set other) const { return contains(other); }
  constexpr bool isDisjoint(Set other) const { return (rawValue & other.rawValue) == 0; }
  constexpr Set intersection(Set other) const { return fromRawValue(rawValue & other.rawValue); }
  constexpr Set subtracting(Set other) const { return fromRawValue(rawValue & ~other.rawValue); }
  constexpr Set symmetricDifference(Set other) const { return fromRawValue(rawValue ^ other.rawValue); }
  constexpr void insert(Set other) { rawValue |= other.rawValue; }
  constexpr void remove(Set other) { rawValue &= ~other.rawValue; }
  /// Inserts `other`; the members of it that were there already, unless there were none.
  constexpr std::optional<Set> update(Set other) {
    const Set present = intersection(other);
    insert(other);
    return present.isEmpty() ? std::nullopt : std::optional(present);
  }

  /// One set for each bit that is set, named or not, lowest first.
  std::vector<Set> elements() const {
    std::vector<Set> members;
    for (int position = 0; position < bitCount; ++position) {
      if (const Set member = fromBitPosition(position); contains(member)) members.push_back(member);
    }
    return members;
  }

  /// The union.
  friend constexpr Set operator+(Set first, Set second) {
    return fromRawValue(first.rawValue | second.rawValue);
  }
  friend constexpr bool operator==(Set first, Set second) { return first.rawValue == second.rawValue; }

 private:
  static constexpr int bitCount = 8 * sizeof(Raw);
};

}  // namespace tavoro::foundation
