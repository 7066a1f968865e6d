/*
 * Reads typed values out of parsed JSON and reports a value that doesn't fit together with the
 * path to it. A Decoder is a light view that borrows the JSON value and the options, so both must
 * outlive it. Going down through container, entries or elements makes child decoders, each with
 * one more path step. The scalar readers first check the JSON kind through expect and then
 * convert, so a wrong kind and an unusable value give different errors.
 */
#include "platform/coding/decoder.h"

#include <algorithm>
#include <cmath>

#include <boost/core/demangle.hpp>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "platform/coding/base64.h"
#include "platform/coding/json_text.h"

namespace tavoro::platform {
namespace {

using Kind = DecodingError::Kind;

/// The number as an integer of that range, if it is one. "2.0" is; a double beyond 2^53 may have been
/// rounded.
template <class Integer>
std::optional<Integer> exactInteger(const nlohmann::json& number, Integer minimum, Integer maximum) {
  // The std::cmp functions compare by value across signedness. A plain comparison of -1 with an
  // unsigned minimum of 0 would turn -1 into a huge number and miss that it is too small.
  const auto inRange = [=](auto value) -> std::optional<Integer> {
    if (std::cmp_less(value, minimum) || std::cmp_greater(value, maximum)) return std::nullopt;
    return static_cast<Integer>(value);
  };
  // is_number_integer also holds for unsigned numbers, so this test comes first; otherwise values
  // above the int64_t maximum would be read as signed and wrap.
  if (number.is_number_unsigned()) return inRange(number.get<std::uint64_t>());
  if (number.is_number_integer()) return inRange(number.get<std::int64_t>());
  const auto real = number.get<double>();
  // 2.5 fails the first test, and so does NaN, which equals nothing. 2^53 itself is refused
  // because 2^53 + 1 rounds to it, and the bound also keeps the cast below within int64_t.
  if (real != std::trunc(real) || std::abs(real) >= 0x1p53) return std::nullopt;
  return inRange(static_cast<std::int64_t>(real));
}

// dataCorrupted doesn't return, so the dereference is reached only with a value.
template <class T>
T valueOrCorrupted(std::optional<T> value, const Decoder& decoder, const char* description) {
  if (!value) decoder.dataCorrupted(description);
  return std::move(*value);
}

constexpr const char* integerDoesNotFit = "The number does not fit in the integer type.";

}  // namespace

// A path is a linked list from the value up to the top. Siblings share their parent's steps, so a
// child costs one node instead of a copy of the path; the top value has none.
struct Decoder::PathStep {
  std::shared_ptr<const PathStep> parent;
  std::string key;
};

bool Decoder::isNull() const {
  return value_->is_null();
}

bool Decoder::isString() const {
  return value_->is_string();
}

std::vector<std::string> Decoder::codingPath() const {
  std::vector<std::string> path;
  // The steps come innermost first: "id", "0", "servers" is reversed into "servers", "0", "id".
  for (const PathStep* step = path_.get(); step != nullptr; step = step->parent.get())
    path.push_back(step->key);
  std::ranges::reverse(path);
  return path;
}

KeyedDecoder Decoder::container() const {
  // Without a strategy the keys stay as written, and members never calls the empty std::function,
  // which would throw.
  return members(options_->keyDecodingStrategy != nullptr);
}

KeyedDecoder Decoder::entries() const {
  return members(false);
}

std::vector<Decoder> Decoder::elements() const {
  expect(value_->is_array(), "array");
  std::vector<Decoder> elements;
  elements.reserve(value_->size());
  // The size before the insertion is the element's index, so the first one gets "0" as its path
  // step.
  for (const auto& element : *value_) elements.push_back(child(element, std::to_string(elements.size())));
  return elements;
}

void Decoder::typeMismatch(const std::type_info& expected, std::string description) const {
  throw Error(DecodingError{Kind::typeMismatch, codingPath(), std::move(description),
                            boost::core::demangle(expected.name())});
}

void Decoder::dataCorrupted(std::string description) const {
  throw Error(DecodingError{Kind::dataCorrupted, codingPath(), std::move(description)});
}

bool Decoder::boolean() const {
  expect(value_->is_boolean(), "boolean");
  return value_->get<bool>();
}

// Text or an object here is a type mismatch, while 300 for a range up to 255 is a number of the
// wrong size and becomes dataCorrupted.
std::int64_t Decoder::integer(std::int64_t minimum, std::int64_t maximum) const {
  expect(value_->is_number(), "integer");
  return valueOrCorrupted(exactInteger(*value_, minimum, maximum), *this, integerDoesNotFit);
}

std::uint64_t Decoder::unsignedInteger(std::uint64_t maximum) const {
  expect(value_->is_number(), "integer");
  return valueOrCorrupted(exactInteger<std::uint64_t>(*value_, 0, maximum), *this, integerDoesNotFit);
}

double Decoder::number() const {
  expect(value_->is_number(), "number");
  return value_->get<double>();
}

// Returns a reference into the JSON document, so a view made from it must not outlive that
// document.
const std::string& Decoder::string() const {
  expect(value_->is_string(), "string");
  return value_->get_ref<const std::string&>();
}

Data Decoder::data() const {
  if (options_->dataDecodingStrategy == DataCodingStrategy::base64) {
    return valueOrCorrupted(decodeBase64(string()), *this, "The text is not valid Base64.");
  }
  Data bytes;
  // Each element checks its own range, so for [1, 300] the error's path ends in "1".
  for (const Decoder& element : elements()) bytes.push_back(element.unsignedInteger(UINT8_MAX));
  return bytes;
}

Date Decoder::date() const {
  return referenceDate + Date::duration(number());
}

UUID Decoder::uuid() const {
  return valueOrCorrupted(UUID::parse(string()), *this, "The text is not a UUID.");
}

Decoder Decoder::child(const nlohmann::json& value, std::string key) const {
  Decoder child(value, *options_);
  child.path_ = std::make_shared<const PathStep>(PathStep{path_, std::move(key)});
  return child;
}

// Child paths carry the converted key, not the written one. If the strategy turns two written
// names into the same key, both members are kept and find returns the first.
KeyedDecoder Decoder::members(bool convertKeys) const {
  expect(value_->is_object(), "object");
  std::vector<KeyedDecoder::Member> members;
  members.reserve(value_->size());
  for (const auto& [written, value] : value_->get_ref<const nlohmann::json::object_t&>()) {
    const std::string key = convertKeys ? options_->keyDecodingStrategy(written) : written;
    members.push_back({key, child(value, key)});
  }
  return {*this, std::move(members)};
}

void Decoder::expect(bool isExpectedType, std::string_view type) const {
  if (isExpectedType) return;
  // Null counts as a missing value, another kind as a mismatch: 7 in place of text gives "Expected
  // string but found number." type_name gives only the kind, so the value stays out of the
  // message.
  throw Error(DecodingError{isNull() ? Kind::valueNotFound : Kind::typeMismatch, codingPath(),
                            fmt::format("Expected {} but found {}.", type, value_->type_name()),
                            std::string(type)});
}

KeyedDecoder::KeyedDecoder(Decoder object, std::vector<Member> members)
    : object_(std::move(object)), members_(std::move(members)) {}
KeyedDecoder::KeyedDecoder(KeyedDecoder&&) noexcept = default;
KeyedDecoder::~KeyedDecoder() = default;

// The pointer leads into this object's member list and is valid only as long as that is.
const Decoder* KeyedDecoder::find(std::string_view key) const {
  const auto member = std::ranges::find(members_, key, &Member::key);
  return member == members_.end() ? nullptr : &member->value;
}

Decoder KeyedDecoder::at(std::string_view key) const {
  if (const Decoder* member = find(key)) return *member;
  // A missing member has no path of its own, so the error carries the object's path and names the
  // key separately.
  throw Error(DecodingError{.kind = Kind::keyNotFound,
                            .codingPath = object_.codingPath(),
                            .debugDescription = fmt::format("No value associated with key \"{}\".", key),
                            .key = std::string(key)});
}

namespace detail {

// A shared_ptr remembers how to destroy its object, so callers can release the document with only
// the forward declaration of the JSON type.
std::shared_ptr<const nlohmann::json> parseDocument(std::string_view text) {
  return std::make_shared<const nlohmann::json>(parseJSON(text));
}

// The index is the position in caseNames. decodeCase builds its readers from the same list of
// cases, so the index picks the matching reader.
SelectedCase selectCase(const Decoder& decoder, const std::type_info& type,
                        std::initializer_list<std::string_view> caseNames) {
  std::vector<SelectedCase> found;
  for (const auto& [key, value] : decoder.container()) {
    const auto* name = std::ranges::find(caseNames, key);
    if (name != caseNames.end()) found.push_back({static_cast<std::size_t>(name - caseNames.begin()), value});
  }
  // Members that name no case are ignored, so {"region": {}, "note": 1} still selects "region". No
  // known name, or two of them, is an error.
  if (found.size() != 1) decoder.typeMismatch(type, "Invalid number of keys found, expected one.");
  const Decoder& payload = found.front().payload;
  // This doesn't go through expect, so a null payload is a type mismatch too, reported at the path
  // of the case.
  if (!payload.value().is_object())
    payload.typeMismatch(type, "Expected an object as the value of the case.");
  return found.front();
}

void unknownRawValue(const Decoder& decoder, const std::type_info& type) {
  decoder.dataCorrupted(fmt::format("The value names no case of {}.", boost::core::demangle(type.name())));
}

}  // namespace detail
}  // namespace tavoro::platform
