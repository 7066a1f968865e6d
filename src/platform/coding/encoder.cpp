/*
 * Builds a JSON document in place. Each Encoder points at one slot of it: the setters overwrite
 * that slot, while member and element hand out encoders for slots inside it. A container must
 * therefore be prepared, by container or setArray, before its parts are written.
 */
#include "platform/coding/encoder.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/coding/base64.h"
#include "platform/error/error.h"

namespace tavoro::platform {

KeyedEncoder Encoder::container() const {
  // An existing object is kept, so several calls can add members to the same record.
  if (!value_->is_object()) *value_ = nlohmann::json::object();
  return KeyedEncoder(*this);
}

// Looking the key up creates it as null, so a caller that then writes nothing, as for an empty
// optional in a map, leaves null behind.
Encoder Encoder::member(std::string_view key) const {
  return {(*value_)[std::string(key)], *options_};
}

void Encoder::setArray(std::size_t count) const {
  *value_ = nlohmann::json::array_t(count);
}

Encoder Encoder::element(std::size_t index) const {
  // setArray has already made all the slots, so they don't move while being filled; at throws for
  // an index beyond them.
  return {value_->at(index), *options_};
}

void Encoder::setBoolean(bool value) const {
  *value_ = value;
}

void Encoder::setInteger(std::int64_t value) const {
  *value_ = value;
}

void Encoder::setUnsignedInteger(std::uint64_t value) const {
  *value_ = value;
}

void Encoder::setNumber(double value) const {
  if (!std::isfinite(value)) throw Error("EncodingError", 0, "JSON cannot hold a number that is not finite.");
  // Below 2^53 the cast is exact, so 2.0 is written as 2 while 2.5 stays a double. exactInteger in
  // the decoder uses the same bound.
  if (value == std::trunc(value) && std::abs(value) < 0x1p53) {
    setInteger(static_cast<std::int64_t>(value));  // "2", not "2.0"
  } else {
    *value_ = value;
  }
}

void Encoder::setString(std::string_view value) const {
  *value_ = value;
}

void Encoder::setData(const Data& value) const {
  if (options_->dataEncodingStrategy == DataCodingStrategy::base64) {
    setString(encodeBase64(value));
  } else {
    *value_ = value;
  }
}

void Encoder::setDate(Date value) const {
  setNumber((value - referenceDate).count());
}

void Encoder::setValue(const nlohmann::json& value) const {
  *value_ = value;
}

std::shared_ptr<nlohmann::json> detail::makeDocument() {
  return std::make_shared<nlohmann::json>();
}

// Listed keys that exist come first, then the remaining ones in sorted order: keys "b", "x" on an
// object with a, b, c give b, a, c.
std::string detail::dumpJSONInOrder(const nlohmann::json& object, const std::vector<std::string>& keys,
                                    JSONFormatting formatting) {
  if (!object.is_object()) return dumpJSON(object, formatting);
  nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
  for (const std::string& key : keys) {
    if (const auto member = object.find(key); member != object.end()) ordered[key] = *member;
  }
  // emplace leaves a key that is already there alone, so the members placed above keep their
  // position and aren't repeated.
  for (const auto& [key, member] : object.items()) ordered.emplace(key, member);
  return dumpOrderedJSON(ordered, formatting);
}

}  // namespace tavoro::platform
