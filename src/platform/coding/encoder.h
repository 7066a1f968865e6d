#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/coding/coding_fwd.h"
#include "platform/coding/json_text.h"
#include "platform/runtime/time.h"
#include "platform/system/data.h"

namespace tavoro::platform {

class KeyedEncoder;

/// Writes typed values as JSON. Throws an `Error` for a number that is not finite.
struct JSONEncoder {
  DataCodingStrategy dataEncodingStrategy = DataCodingStrategy::base64;
  JSONFormatting outputFormatting = JSONFormatting::compact;

  template <class T>
  std::string encodeText(const T& value) const;

  template <class T>
  Data encode(const T& value) const {
    return toData(encodeText(value));
  }

  /// The caller includes <nlohmann/json.hpp>.
  template <class T, class JSON = nlohmann::json>
  JSON encodeValue(const T& value) const;
};

/// The place of one value in the document being written; null until it is set. Valid while that writing
/// lasts.
class Encoder {
 public:
  Encoder(nlohmann::json& document, const JSONEncoder& options) : value_(&document), options_(&options) {}

  /// Defined in coding.h.
  template <class T>
  void encode(const T& value) const;

  /// Makes the value an object, unless it is one.
  KeyedEncoder container() const;
  /// The place of a member of that object.
  Encoder member(std::string_view key) const;

  /// Makes the value an array of `count` nulls.
  void setArray(std::size_t count) const;
  /// The place of an element of that array.
  Encoder element(std::size_t index) const;

  void setBoolean(bool value) const;
  void setInteger(std::int64_t value) const;
  void setUnsignedInteger(std::uint64_t value) const;
  void setNumber(double value) const;
  void setString(std::string_view value) const;
  void setData(const Data& value) const;
  void setDate(Date value) const;
  void setValue(const nlohmann::json& value) const;

 private:
  nlohmann::json* value_;
  const JSONEncoder* options_;
};

/// An object that is being written.
class KeyedEncoder {
 public:
  explicit KeyedEncoder(Encoder object) : object_(object) {}

  template <class T>
  void encode(std::string_view key, const T& value) const {
    object_.member(key).encode(value);
  }

  /// Leaves an empty value out.
  template <class T>
  void encode(std::string_view key, const std::optional<T>& value) const {
    if (value) encode(key, *value);
  }

  // What a record's `codingFields` calls. A field is written even when it has its default value.
  template <class T>
  void operator()(std::string_view key, const T& field) const {
    encode(key, field);
  }

  template <class T>
  void operator()(std::string_view key, const T& field,
                  const std::type_identity_t<T>& /*defaultValue*/) const {
    encode(key, field);
  }

 private:
  Encoder object_;
};

namespace detail {

/// A null value, for callers that do not know the JSON type.
std::shared_ptr<nlohmann::json> makeDocument();

/// The keys that a record's `codingFields` names, in that order.
struct FieldKeys {
  template <class V>
  void operator()(std::string_view key, const V& /*field*/) {
    keys.emplace_back(key);
  }
  template <class V, class D>
  void operator()(std::string_view key, const V& /*field*/, const D& /*defaultValue*/) {
    keys.emplace_back(key);
  }

  std::vector<std::string> keys;
};

/// `object` as text, with the members that `keys` names first and in that order.
std::string dumpJSONInOrder(const nlohmann::json& object, const std::vector<std::string>& keys,
                            JSONFormatting formatting);

}  // namespace detail

template <class T>
std::string JSONEncoder::encodeText(const T& value) const {
  const auto document = detail::makeDocument();
  Encoder(*document, *this).encode(value);
  if constexpr (requires { requires T::keepsFieldOrder; }) {
    detail::FieldKeys fields;
    T::codingFields(value, fields);
    return detail::dumpJSONInOrder(*document, fields.keys, outputFormatting);
  } else {
    return dumpJSON(*document, outputFormatting);
  }
}

template <class T, class JSON>
JSON JSONEncoder::encodeValue(const T& value) const {
  JSON document;
  Encoder(document, *this).encode(value);
  return document;
}

}  // namespace tavoro::platform
