#pragma once

#include <concepts>
#include <limits>
#include <variant>

#include "platform/coding/decoder.h"
#include "platform/coding/encoder.h"
#include "platform/coding/raw_value.h"

// Typed JSON. Include this header where values are read or written:
//
//     const auto server = JSONDecoder().decode<Server>(bytes);
//     const Data bytes = JSONEncoder().encode(server);
//
// A type's own header does not need it. A record, which must be default-constructible, lists its fields once:
//
//     static void codingFields(auto& self, auto& field) {
//       field("id", self.id);                         // required
//       field("label", self.label);                   // a std::optional: read and written only when present
//       field("RandomNAT", self.natType, strictNAT);  // takes the default when missing or null
//     }
//
// An enumeration with raw values (raw_value.h) is the bare raw value; so is an option set, which is a class
// with an integer member `rawValue`. Any other enumeration is a std::variant, or a class derived from one, of
// records that name their case. It is written as {"region": {"_0": "CH"}}; an empty struct needs no
// `codingFields`.
//
//     static constexpr std::string_view caseName = "region";
//
// Keys come out sorted, unless a record asks for the order of its fields (the members of its own object
// only):
//
//     static constexpr bool keepsFieldOrder = true;
//
// A form of its own, in either direction or both, overrides all of these (see coding_fwd.h):
//
//     static T decode(const platform::Decoder& decoder);
//     void encode(const platform::Encoder& encoder) const;
//
// Built in: bool, numbers, std::string, `Data`, `Date` (seconds since 2001), `UUID`, nlohmann::json,
// std::optional, sequences, sets (which drop duplicates) and maps with text keys.

namespace tavoro::platform {
namespace detail {

template <class T>
concept Optional = std::same_as<T, std::optional<typename T::value_type>>;

template <class T>
concept Collection = requires(const T& value) {
  typename T::value_type;
  value.begin();
};

template <class T>
concept Map = Collection<T> && std::same_as<typename T::key_type, std::string> && requires {
  typename T::mapped_type;
};

template <class T>
concept Record = requires(T& value, const KeyedDecoder& field) {
  T::codingFields(value, field);
};

template <class T>
concept OptionSetForm = std::integral<std::remove_cv_t<decltype(T::rawValue)>>;

template <class... Cases>
const std::variant<Cases...>* asVariant(const std::variant<Cases...>* value) {
  return value;
}

template <class T>
concept Enumeration = requires(const T& value) {
  detail::asVariant(&value);
};

template <class T, class... Cases>
T decodeCase(const Decoder& decoder, const std::variant<Cases...>* /*cases*/) {
  using Read = T (*)(const Decoder&);
  constexpr Read readers[] = {[](const Decoder& payload) { return T{payload.decode<Cases>()}; }...};
  const auto [index, payload] = selectCase(decoder, typeid(T), {Cases::caseName...});
  return readers[index](payload);
}

}  // namespace detail

/// Reads a record by its `codingFields`, for a `decode` of its own that does more than that.
template <class T>
T decodeFields(const Decoder& decoder) {
  T value{};
  const KeyedDecoder container = decoder.container();
  if constexpr (!std::is_empty_v<T>) T::codingFields(value, container);
  return value;
}

/// Writes a record by its `codingFields`.
template <class T>
void encodeFields(const T& value, const Encoder& encoder) {
  [[maybe_unused]] const KeyedEncoder container = encoder.container();
  if constexpr (!std::is_empty_v<T>) T::codingFields(value, container);
}

template <class T>
T Decoder::decode() const {
  if constexpr (requires { T::decode(*this); }) {
    return T::decode(*this);
  } else if constexpr (std::same_as<T, nlohmann::json>) {
    return *value_;
  } else if constexpr (std::same_as<T, bool>) {
    return boolean();
  } else if constexpr (std::signed_integral<T>) {
    return static_cast<T>(integer(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::unsigned_integral<T>) {
    return static_cast<T>(unsignedInteger(std::numeric_limits<T>::max()));
  } else if constexpr (std::same_as<T, double>) {
    return number();
  } else if constexpr (std::same_as<T, std::string> || std::same_as<T, std::string_view>) {
    return string();
  } else if constexpr (std::same_as<T, Data>) {
    return data();
  } else if constexpr (std::same_as<T, Date>) {
    return date();
  } else if constexpr (std::same_as<T, UUID>) {
    return uuid();
  } else if constexpr (RawRepresentable<T>) {
    const std::optional<T> value = fromRawValue<T>(decode<RawValue<T>>());
    if (!value) detail::unknownRawValue(*this, typeid(T));
    return *value;
  } else if constexpr (detail::Record<T>) {
    return decodeFields<T>(*this);
  } else if constexpr (detail::Optional<T>) {
    return isNull() ? T() : T(decode<typename T::value_type>());
  } else if constexpr (detail::OptionSetForm<T>) {
    T set{};
    set.rawValue = decode<decltype(T::rawValue)>();
    return set;
  } else if constexpr (detail::Enumeration<T>) {
    return detail::decodeCase<T>(*this, static_cast<const T*>(nullptr));
  } else if constexpr (detail::Map<T>) {
    T map;
    for (const auto& entry : entries()) map.emplace(entry.key, entry.value.decode<typename T::mapped_type>());
    return map;
  } else if constexpr (detail::Collection<T>) {
    T collection;
    for (const Decoder& element : elements()) {
      collection.insert(collection.end(), element.decode<typename T::value_type>());
    }
    return collection;
  } else {
    static_assert(std::is_empty_v<T>, "This type has no JSON form");
    return decodeFields<T>(*this);
  }
}

template <class T>
void Encoder::encode(const T& value) const {
  if constexpr (requires { value.encode(*this); }) {
    value.encode(*this);
  } else if constexpr (std::same_as<T, nlohmann::json>) {
    setValue(value);
  } else if constexpr (std::same_as<T, bool>) {
    setBoolean(value);
  } else if constexpr (std::signed_integral<T>) {
    setInteger(value);
  } else if constexpr (std::unsigned_integral<T>) {
    setUnsignedInteger(value);
  } else if constexpr (std::same_as<T, double>) {
    setNumber(value);
  } else if constexpr (std::convertible_to<T, std::string_view>) {
    setString(value);
  } else if constexpr (std::same_as<T, Data>) {
    setData(value);
  } else if constexpr (std::same_as<T, Date>) {
    setDate(value);
  } else if constexpr (std::same_as<T, UUID>) {
    setString(value.uuidString());
  } else if constexpr (RawRepresentable<T>) {
    encode(platform::rawValue(value));
  } else if constexpr (detail::Record<T>) {
    encodeFields(value, *this);
  } else if constexpr (detail::Optional<T>) {
    if (value) encode(*value);
  } else if constexpr (detail::OptionSetForm<T>) {
    encode(value.rawValue);
  } else if constexpr (detail::Enumeration<T>) {
    const KeyedEncoder object = container();
    std::visit([&](const auto& payload) { object.encode(payload.caseName, payload); },
               *detail::asVariant(&value));
  } else if constexpr (detail::Map<T>) {
    container();
    for (const auto& [key, entry] : value) member(key).encode(entry);
  } else if constexpr (detail::Collection<T>) {
    setArray(value.size());
    std::size_t index = 0;
    for (const auto& each : value) element(index++).encode(each);
  } else {
    static_assert(std::is_empty_v<T>, "This type has no JSON form");
    encodeFields(value, *this);
  }
}

}  // namespace tavoro::platform
