#include "platform/x11/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <memory>
#include <vector>

namespace vd {
namespace {

using Status = SecretStore::Status;

// Matching ignores the schema name, as a generic-password lookup does: an
// item is the service and account pair, whoever stored it.
const SecretSchema* schema() {
  static const SecretSchema s = {
      "com.vandrel.app.GenericPassword",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
  };
  return &s;
}

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct HashFree {
  void operator()(GHashTable* h) const { g_hash_table_unref(h); }
};
using Attributes = std::unique_ptr<GHashTable, HashFree>;

struct ValueFree {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using Value = std::unique_ptr<SecretValue, ValueFree>;

Attributes attributesFor(const std::string& service, const std::string& account) {
  GHashTable* h = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(h, g_strdup("service"), g_strdup(service.c_str()));
  g_hash_table_insert(h, g_strdup("account"), g_strdup(account.c_str()));
  return Attributes(h);
}

Status classify(const GError* e) {
  if (e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED) return Status::locked;
  if (e->domain == G_DBUS_ERROR) {
    switch (e->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        return Status::unavailable;
      default:
        return Status::failed;
    }
  }
  if (e->domain == G_IO_ERROR && e->code == G_IO_ERROR_CLOSED) return Status::unavailable;
  return Status::failed;
}

std::string describe(const GError* e) { return e && e->message ? e->message : "no reason given"; }

// A fresh connection to the service for each operation: the shared instance
// caches properties such as Locked and only refreshes them from a running
// GLib main loop, which this process may not have.
struct Session {
  GRef<SecretService> service;
  Status status = Status::ok;
  std::string message;
};

Session openService() {
  GError* raw = nullptr;
  auto* s = static_cast<SecretService*>(secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr,
      static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS),
      nullptr, &raw));
  Error error(raw);
  Session session;
  if (!s) {
    // Whatever went wrong, the service could not be reached or set up.
    session.status = Status::unavailable;
    session.message = "Secret Service: " + describe(error.get());
    return session;
  }
  session.service.reset(s);
  return session;
}

// What a search can see: the matching items, or why it cannot be trusted.
struct Search {
  Status status = Status::ok;
  std::string message;
  std::vector<GRef<SecretItem>> items;
};

Search search(SecretService* service, const std::string& svc, const std::string& account) {
  Search result;
  Attributes attrs = attributesFor(svc, account);
  GError* raw = nullptr;
  GList* found = secret_service_search_sync(service, schema(), attrs.get(), SECRET_SEARCH_ALL, nullptr, &raw);
  Error error(raw);
  if (error) {
    result.status = classify(error.get());
    result.message = "Secret Service search: " + describe(error.get());
    return result;
  }
  for (GList* l = found; l; l = l->next) result.items.emplace_back(static_cast<SecretItem*>(l->data));
  g_list_free(found);

  for (const auto& item : result.items) {
    if (secret_item_get_locked(item.get())) {
      result.status = Status::locked;
      result.message = "the item is in a locked keyring";
      return result;
    }
  }
  if (result.items.empty()) {
    // A locked collection may hide its items from a search, so "nothing
    // found" is only trusted when every collection is open.
    GList* collections = secret_service_get_collections(service);
    bool anyLocked = false;
    std::string name;
    for (GList* l = collections; l; l = l->next) {
      auto* c = static_cast<SecretCollection*>(l->data);
      if (secret_collection_get_locked(c)) {
        anyLocked = true;
        if (gchar* label = secret_collection_get_label(c)) {
          name = label;
          g_free(label);
        }
      }
    }
    g_list_free_full(collections, g_object_unref);
    if (anyLocked) {
      result.status = Status::locked;
      result.message = name.empty() ? "a keyring is locked" : "the keyring \"" + name + "\" is locked";
    }
  }
  return result;
}

Status loadSecret(SecretItem* item, Bytes& out, std::string& message) {
  GError* raw = nullptr;
  if (!secret_item_load_secret_sync(item, nullptr, &raw)) {
    Error error(raw);
    message = "Secret Service read: " + describe(error.get());
    return error ? classify(error.get()) : Status::failed;
  }
  Value value(secret_item_get_secret(item));
  if (!value) {
    message = "the item has no secret";
    return Status::failed;
  }
  gsize length = 0;
  const gchar* data = secret_value_get(value.get(), &length);
  out.assign(reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + length);
  return Status::ok;
}

Value valueOf(const Bytes& data) {
  return Value(secret_value_new(reinterpret_cast<const gchar*>(data.data()), static_cast<gssize>(data.size()),
                                "application/octet-stream"));
}

// A new item in the default keyring, which the caller has searched first.
SecretStore::Added createItem(SecretService* service, const std::string& svc, const std::string& account,
                              const std::string& label, const Bytes& data) {
  GError* raw = nullptr;
  GRef<SecretCollection> collection(
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
  Error error(raw);
  if (error) return {classify(error.get()), "Secret Service default keyring: " + describe(error.get())};
  if (!collection) return {Status::failed, "the Secret Service has no default keyring"};
  if (secret_collection_get_locked(collection.get())) return {Status::locked, "the default keyring is locked"};

  Attributes attrs = attributesFor(svc, account);
  Value value = valueOf(data);
  GRef<SecretItem> item(secret_item_create_sync(collection.get(), schema(), attrs.get(), label.c_str(),
                                                value.get(), SECRET_ITEM_CREATE_NONE, nullptr, &raw));
  error.reset(raw);
  if (error) return {classify(error.get()), "Secret Service add: " + describe(error.get())};
  if (!item) return {Status::failed, "the Secret Service did not create the item"};
  return {Status::ok, {}};
}

}  // namespace

const char* SecretServiceStore::schemaName() { return schema()->name; }

SecretStore::Found SecretServiceStore::find(const std::string& service, const std::string& account) {
  Session session = openService();
  if (session.status != Status::ok) return {session.status, {}, session.message};
  Search s = search(session.service.get(), service, account);
  if (s.status != Status::ok) return {s.status, {}, s.message};
  if (s.items.empty()) return {Status::notFound, {}, {}};

  Bytes first;
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    Bytes data;
    std::string message;
    Status st = loadSecret(s.items[i].get(), data, message);
    if (st != Status::ok) return {st, {}, message};
    if (i == 0) {
      first = std::move(data);
    } else if (data != first) {
      // Picking one could open the history with the wrong key.
      return {Status::failed, {},
              "the keyring holds " + std::to_string(s.items.size()) + " different items for this account"};
    }
  }
  return {Status::ok, std::move(first), {}};
}

SecretStore::Added SecretServiceStore::add(const std::string& service, const std::string& account,
                                           const std::string& label, const Bytes& data) {
  Session session = openService();
  if (session.status != Status::ok) return {session.status, session.message};
  Search s = search(session.service.get(), service, account);
  if (s.status != Status::ok) return {s.status, s.message};
  if (!s.items.empty()) return {Status::duplicate, "an item for this account exists already"};

  return createItem(session.service.get(), service, account, label, data);
}

SecretStore::Changed SecretServiceStore::replace(const std::string& service, const std::string& account,
                                                 const std::string& label, const Bytes& data) {
  Session session = openService();
  if (session.status != Status::ok) return {session.status, session.message};
  Search s = search(session.service.get(), service, account);
  if (s.status != Status::ok) return {s.status, s.message};
  if (s.items.empty()) {
    Added created = createItem(session.service.get(), service, account, label, data);
    return {created.status, created.message};
  }

  GError* raw = nullptr;
  Value value = valueOf(data);
  if (!secret_item_set_secret_sync(s.items.front().get(), value.get(), nullptr, &raw)) {
    Error error(raw);
    return {error ? classify(error.get()) : Status::failed, "Secret Service change: " + describe(error.get())};
  }
  // Only now that one item holds the new secret may the others go.
  for (std::size_t i = 1; i < s.items.size(); ++i) {
    if (!secret_item_delete_sync(s.items[i].get(), nullptr, &raw)) {
      Error error(raw);
      return {error ? classify(error.get()) : Status::failed,
              "Secret Service delete of a duplicate item: " + describe(error.get())};
    }
  }
  return {Status::ok, {}};
}

SecretStore::Changed SecretServiceStore::remove(const std::string& service, const std::string& account) {
  Session session = openService();
  if (session.status != Status::ok) return {session.status, session.message};
  Search s = search(session.service.get(), service, account);
  if (s.status != Status::ok) return {s.status, s.message};
  for (const auto& item : s.items) {
    GError* raw = nullptr;
    if (!secret_item_delete_sync(item.get(), nullptr, &raw)) {
      Error error(raw);
      return {error ? classify(error.get()) : Status::failed, "Secret Service delete: " + describe(error.get())};
    }
  }
  return {Status::ok, {}};
}

}  // namespace vd
