/*
 * Stores, reads and deletes secrets through libsecret, each found by its service and key. Every
 * operation opens a `Query` of its own, which connects to the Secret Service, and works on the
 * unlocked items that it finds. More than one item can match: reading takes the first, while
 * writing and removing go through them all. Failures, dismissed prompts among them, leave as
 * exceptions.
 */
#include "platform/keychain/keychain.h"

#include <cerrno>
#include <vector>

#include <libsecret/secret.h>

#include "platform/glib/handles.h"

namespace tavoro::platform {
namespace {

using Item = glib::Object<SecretItem>;
using Value = glib::Handle<SecretValue, secret_value_unref>;

// Without `SECRET_SCHEMA_DONT_MATCH_NAME`, a search compares the schema's name as well as the
// attributes. Changing the name or either attribute would make the items already stored
// unfindable.
const SecretSchema schema = {
    "tavorovpn.GenericPassword",
    SECRET_SCHEMA_NONE,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

/// One conversation about one key. libsecret's simple password calls would not do: they take an item that
/// stays locked for a missing one.
class Query {
 public:
  Query(const std::string& service, const std::string& key)
      : attributes_(
            secret_attributes_build(&schema, "service", service.c_str(), "key", key.c_str(), nullptr)) {
    glib::ErrorSlot error;
    service_.reset(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                            nullptr, error.out()));
    error.check("The Secret Service is not available");
  }

  /// The matching items, unlocked.
  std::vector<Item> items() const {
    glib::ErrorSlot error;
    // Without `SECRET_SEARCH_ALL` the search stops at one match, and duplicates would escape `set`
    // and `remove`.
    const auto flags = static_cast<SecretSearchFlags>(int{SECRET_SEARCH_ALL} | int{SECRET_SEARCH_UNLOCK});
    const glib::Handle<GList, g_list_free> list(
        secret_service_search_sync(service_.get(), &schema, attributes_.get(), flags, nullptr, error.out()));
    error.check("Searching the keyring");
    std::vector<Item> items;
    for (const GList* node = list.get(); node != nullptr; node = node->next)
      items.emplace_back(SECRET_ITEM(node->data));
    return items;
  }

  void add(const std::string& label, const Value& value) const {
    glib::ErrorSlot error;
    // The null after the attributes selects the default keyring.
    const bool stored = secret_service_store_sync(service_.get(), &schema, attributes_.get(), nullptr,
                                                  label.c_str(), value.get(), nullptr, error.out()) != FALSE;
    checkOutcome(stored, error, "Adding a keyring item");
  }

  /// A prompt that the user dismisses fails the call without an error of its own.
  static void checkOutcome(bool succeeded, const glib::ErrorSlot& error, std::string_view context) {
    // The error goes first, so that a cause the service gave is reported rather than the general
    // `EACCES`.
    error.check(context);
    if (!succeeded) throw Error::posix(EACCES, context);
  }

 private:
  glib::Handle<GHashTable, g_hash_table_unref> attributes_;
  glib::Object<SecretService> service_;
};

}  // namespace

std::optional<Data> Keychain::getData(const std::string& key) const {
  const Query query(service_, key);
  const std::vector<Item> items = query.items();
  if (items.empty()) return std::nullopt;

  glib::ErrorSlot error;
  // The search doesn't ask for secrets to be loaded, so this must come before the secret is taken
  // from the item.
  const bool loaded = secret_item_load_secret_sync(items.front().get(), nullptr, error.out()) != FALSE;
  Query::checkOutcome(loaded, error, "Reading a keyring item");
  const Value value(secret_item_get_secret(items.front().get()));
  gsize size = 0;
  const char* bytes = secret_value_get(value.get(), &size);
  return toData({bytes, size});
}

// Every match gets the new value, so `getData` finds it whichever item comes first. The length is
// passed along, so zero bytes within the data don't cut it short. A failure midway leaves the
// earlier items updated.
void Keychain::set(const Data& data, const std::string& key) const {
  const Query query(service_, key);
  const Value value(secret_value_new(data.empty() ? "" : asText(data).data(),
                                     static_cast<gssize>(data.size()), "application/octet-stream"));
  const std::vector<Item> items = query.items();
  if (items.empty()) query.add(service_ + ": " + key, value);
  for (const Item& item : items) {
    glib::ErrorSlot error;
    const bool updated = secret_item_set_secret_sync(item.get(), value.get(), nullptr, error.out()) != FALSE;
    Query::checkOutcome(updated, error, "Updating a keyring item");
  }
}

// With no match the loop does nothing. The first failure ends it, and items already deleted stay
// deleted.
void Keychain::remove(const std::string& key) const {
  const Query query(service_, key);
  for (const Item& item : query.items()) {
    glib::ErrorSlot error;
    const bool deleted = secret_item_delete_sync(item.get(), nullptr, error.out()) != FALSE;
    Query::checkOutcome(deleted, error, "Removing a keyring item");
  }
}

}  // namespace tavoro::platform
