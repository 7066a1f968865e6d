#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/coding/coding_fwd.h"
#include "platform/coding/decoding_error.h"
#include "platform/runtime/time.h"
#include "platform/system/data.h"
#include "platform/system/uuid.h"

namespace tavoro::platform {

class KeyedDecoder;

/// Reads typed values from JSON. Every failure is thrown as an `Error`, most of them a `DecodingError`.
struct JSONDecoder {
  /// Rewrites the member names of records and enumerations before they are matched; never those of a map.
  std::function<std::string(std::string_view)> keyDecodingStrategy;
  DataCodingStrategy dataDecodingStrategy = DataCodingStrategy::base64;

  template <class T>
  T decode(std::string_view text) const;

  template <class T>
  T decode(const Data& data) const {
    return decode<T>(asText(data));
  }

  /// From JSON that is already parsed.
  template <class T>
  T decodeValue(const nlohmann::json& value) const;
};

/// One value of the document being read, with the path that leads to it. Valid while that reading lasts.
class Decoder {
 public:
  Decoder(const nlohmann::json& document, const JSONDecoder& options)
      : value_(&document), options_(&options) {}

  /// Defined in coding.h.
  template <class T>
  T decode() const;

  bool isNull() const;
  bool isString() const;
  const nlohmann::json& value() const { return *value_; }
  std::vector<std::string> codingPath() const;

  /// The value as a record.
  KeyedDecoder container() const;
  /// The value as an array.
  std::vector<Decoder> elements() const;
  /// The value as a map, with the keys as they are written.
  KeyedDecoder entries() const;

  [[noreturn]] void typeMismatch(const std::type_info& expected, std::string description) const;
  [[noreturn]] void dataCorrupted(std::string description) const;

  bool boolean() const;
  std::int64_t integer(std::int64_t minimum, std::int64_t maximum) const;
  std::uint64_t unsignedInteger(std::uint64_t maximum) const;
  double number() const;
  const std::string& string() const;
  Data data() const;
  Date date() const;
  UUID uuid() const;

 private:
  struct PathStep;

  Decoder child(const nlohmann::json& value, std::string key) const;
  KeyedDecoder members(bool convertKeys) const;
  void expect(bool isExpectedType, std::string_view type) const;

  const nlohmann::json* value_;
  const JSONDecoder* options_;
  std::shared_ptr<const PathStep> path_;
};

/// The members of an object that is being read.
class KeyedDecoder {
 public:
  struct Member {
    std::string key;
    Decoder value;
  };

  KeyedDecoder(Decoder object, std::vector<Member> members);
  KeyedDecoder(KeyedDecoder&&) noexcept;
  ~KeyedDecoder();

  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  /// Null when there is no such member.
  const Decoder* find(std::string_view key) const;
  /// Throws `keyNotFound`.
  Decoder at(std::string_view key) const;

  template <class T>
  T decode(std::string_view key) const {
    return at(key).decode<T>();
  }

  /// Empty for a member that is missing or null.
  template <class T>
  std::optional<T> decodeIfPresent(std::string_view key) const {
    const Decoder* member = find(key);
    if (member == nullptr || member->isNull()) return std::nullopt;
    return member->decode<T>();
  }

  // What a record's `codingFields` calls: a required, an optional and a defaulted field.
  template <class T>
  void operator()(std::string_view key, T& field) const {
    field = decode<T>(key);
  }

  template <class T>
  void operator()(std::string_view key, std::optional<T>& field) const {
    field = decodeIfPresent<T>(key);
  }

  template <class T>
  void operator()(std::string_view key, T& field, const std::type_identity_t<T>& defaultValue) const {
    field = decodeIfPresent<T>(key).value_or(defaultValue);
  }

 private:
  Decoder object_;
  std::vector<Member> members_;
};

namespace detail {

/// `parseJSON` for callers that do not know the JSON type.
std::shared_ptr<const nlohmann::json> parseDocument(std::string_view text);

struct SelectedCase {
  std::size_t index;
  Decoder payload;
};

/// Finds the one member of the object that names a case of the enumeration `type`.
SelectedCase selectCase(const Decoder& decoder, const std::type_info& type,
                        std::initializer_list<std::string_view> caseNames);

[[noreturn]] void unknownRawValue(const Decoder& decoder, const std::type_info& type);

}  // namespace detail

template <class T>
T JSONDecoder::decode(std::string_view text) const {
  return decodeValue<T>(*detail::parseDocument(text));
}

template <class T>
T JSONDecoder::decodeValue(const nlohmann::json& value) const {
  return Decoder(value, *this).decode<T>();
}

}  // namespace tavoro::platform
