#include "platform/property_list/property_list.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include "platform/system/data.h"
#include "platform/system/utf8.h"

namespace tavoro::platform {
namespace {

using nlohmann::json;
using Node = std::unique_ptr<void, decltype([](plist_t node) { plist_free(node); })>;
template <class T>
using Allocated = std::unique_ptr<T, decltype([](void* memory) { std::free(memory); })>;

constexpr int depthLimit = 256;
constexpr double secondsFrom1970To2001 = 978307200;

// The coded forms of null and of the text that stood for it before.
constexpr std::uint64_t nullUID = 0;
constexpr std::uint64_t earlierNullTextUID = 1;
constexpr std::string_view earlierNullText = "$null";

template <class T>
T scalar(plist_t node, void (*get)(plist_t, T*)) {
  T value{};
  get(node, &value);
  return value;
}

std::string serialized(plist_t node, PropertyListFormat format) {
  char* written = nullptr;
  std::uint32_t length = 0;
  (format == PropertyListFormat::binary ? plist_to_bin : plist_to_xml)(node, &written, &length);
  const Allocated<char> bytes(written);
  if (bytes == nullptr) throw Error(PropertyListError::invalidValue);
  return {bytes.get(), length};
}

void rejectNUL(std::string_view text) {
  if (text.contains('\0')) throw Error(PropertyListError::corrupt);
}

std::string keyOf(plist_t item) {
  plist_t key = plist_dict_item_get_key(item);
  // libplist aborts when asked for a key that holds a NUL, and shows one in no other way.
  rejectNUL(serialized(key, PropertyListFormat::xml));
  const Allocated<char> name(scalar(key, plist_get_key_val));
  return replacingInvalidUTF8(name.get());
}

json toJSON(plist_t node, int depth, PropertyListNulls nulls);

json arrayToJSON(plist_t node, int depth, PropertyListNulls nulls) {
  const Allocated<void> iterator(scalar(node, plist_array_new_iter));
  json array = json::array();
  while (true) {
    plist_t item = nullptr;
    plist_array_next_item(node, iterator.get(), &item);
    if (item == nullptr) return array;
    array.push_back(toJSON(item, depth + 1, nulls));
  }
}

json dictionaryToJSON(plist_t node, int depth, PropertyListNulls nulls) {
  const Allocated<void> iterator(scalar(node, plist_dict_new_iter));
  json object = json::object();
  while (true) {
    plist_t item = nullptr;
    plist_dict_next_item(node, iterator.get(), nullptr, &item);
    if (item == nullptr) return object;
    object[keyOf(item)] = toJSON(item, depth + 1, nulls);
  }
}

json codedUID(plist_t node, PropertyListNulls nulls) {
  if (nulls != PropertyListNulls::coded) throw Error(PropertyListError::corrupt);
  switch (scalar(node, plist_get_uid_val)) {
    case nullUID:
      return nullptr;
    case earlierNullTextUID:
      return earlierNullText;
    default:
      throw Error(PropertyListError::corrupt);
  }
}

json toJSON(plist_t node, int depth, PropertyListNulls nulls) {
  if (depth > depthLimit) throw Error(PropertyListError::corrupt);
  std::uint64_t length = 0;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
      return scalar(node, plist_get_bool_val) != 0;
    case PLIST_UINT: {
      const std::uint64_t bits = scalar(node, plist_get_uint_val);
      const auto number = static_cast<std::int64_t>(bits);
      return number < 0 ? json(number) : json(bits);
    }
    case PLIST_REAL:
      return scalar(node, plist_get_real_val);
    case PLIST_STRING: {
      const char* start = plist_get_string_ptr(node, &length);
      const std::string_view text(start, length);
      rejectNUL(text);
      if (nulls == PropertyListNulls::coded && text == earlierNullText) return nullptr;
      return replacingInvalidUTF8(text);
    }
    case PLIST_DATA: {
      const char* bytes = plist_get_data_ptr(node, &length);
      return json::binary(toData({bytes, length}));
    }
    case PLIST_DATE: {
      std::int32_t seconds = 0;
      std::int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return secondsFrom1970To2001 + seconds + microseconds / 1e6;
    }
    case PLIST_UID:
      return codedUID(node, nulls);
    case PLIST_ARRAY:
      return arrayToJSON(node, depth, nulls);
    case PLIST_DICT:
      return dictionaryToJSON(node, depth, nulls);
    default:
      throw Error(PropertyListError::corrupt);
  }
}

void require(bool representable) {
  if (!representable) throw Error(PropertyListError::invalidValue);
}

// libplist would silently cut such a text short.
const char* checkedText(const std::string& text) {
  require(!text.contains('\0') && isValidUTF8(text));
  return text.c_str();
}

Node toNode(const json& value, int depth, PropertyListNulls nulls) {
  require(depth <= depthLimit);
  const bool codesNulls = nulls == PropertyListNulls::coded;
  switch (value.type()) {
    case json::value_t::null:
      require(codesNulls);
      return Node(plist_new_uid(nullUID));
    case json::value_t::boolean:
      return Node(plist_new_bool(value.get<bool>()));
    case json::value_t::number_unsigned:
      require(value.get<std::int64_t>() >= 0);
      [[fallthrough]];
    case json::value_t::number_integer:
      return Node(plist_new_uint(value.get<std::uint64_t>()));
    case json::value_t::number_float:
      return Node(plist_new_real(value.get<double>()));
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (codesNulls && text == earlierNullText) return Node(plist_new_uid(earlierNullTextUID));
      return Node(plist_new_string(checkedText(text)));
    }
    case json::value_t::binary: {
      const std::string bytes(asText(value.get_binary()));
      return Node(plist_new_data(bytes.c_str(), bytes.size()));
    }
    case json::value_t::array: {
      Node array(plist_new_array());
      for (const json& item : value)
        plist_array_append_item(array.get(), toNode(item, depth + 1, nulls).release());
      return array;
    }
    case json::value_t::object: {
      Node dictionary(plist_new_dict());
      for (const auto& [name, item] : value.get_ref<const json::object_t&>()) {
        const char* key = checkedText(name);
        plist_dict_set_item(dictionary.get(), key, toNode(item, depth + 1, nulls).release());
      }
      return dictionary;
    }
    default:
      throw Error(PropertyListError::invalidValue);
  }
}

}  // namespace

Error toError(PropertyListError error) {
  return {"PropertyListError", static_cast<int>(error),
          error == PropertyListError::corrupt ? "The data is not a property list."
                                              : "The value can't be stored in a property list."};
}

Result<json> parsePropertyList(std::string_view bytes, PropertyListNulls nulls) try {
  plist_t parsed = nullptr;
  if (bytes.size() <= std::numeric_limits<std::uint32_t>::max())
    plist_from_memory(bytes.data(), bytes.size(), &parsed);
  const Node root(parsed);
  return toJSON(root.get(), 0, nulls);
} catch (const Error& error) {
  return failure(error);
}

Result<std::string> serializePropertyList(const json& value, PropertyListFormat format,
                                          PropertyListNulls nulls) try {
  return serialized(toNode(value, 0, nulls).get(), format);
} catch (const Error& error) {
  return failure(error);
}

}  // namespace tavoro::platform
