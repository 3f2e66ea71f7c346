#pragma once

// Direct access to the throwaway session's gnome-keyring of
// scripts/desktop-session.sh, past the code under test: reading and
// clearing items, locking and unlocking the login keyring. Never use it
// against a real desktop's keyring: the tests delete and lock items.

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/Bytes.h"
#include "platform/x11/SecretServiceStore.h"

namespace vd::test::SessionKeyring {

inline bool available() { return std::getenv("VD_DESKTOP_INNER") && std::getenv("VD_KEYRING_PASSWORD"); }

inline const SecretSchema* itemSchema() {
  static const SecretSchema s = {SecretServiceStore::schemaName(),
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &s;
}

// Only the attributes given (an empty account matches every account).
inline GHashTable* attributes(const std::string& service, const std::string& account) {
  GHashTable* h = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(h, g_strdup("service"), g_strdup(service.c_str()));
  if (!account.empty()) g_hash_table_insert(h, g_strdup("account"), g_strdup(account.c_str()));
  return h;
}

inline SecretService* openService() {
  GError* error = nullptr;
  auto* s = static_cast<SecretService*>(secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr,
      static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr,
      &error));
  if (error) {
    ADD_FAILURE() << "Secret Service: " << error->message;
    g_error_free(error);
  }
  return s;
}

struct Item {
  std::string account;
  std::string label;
  Bytes data;
};

// Every item under the service (and account, when given). Fails the test
// if the keyring is locked.
inline std::vector<Item> items(const std::string& service, const std::string& account = {}) {
  std::vector<Item> out;
  SecretService* s = openService();
  if (!s) return out;
  GHashTable* attrs = attributes(service, account);
  GError* error = nullptr;
  GList* found = secret_service_search_sync(
      s, itemSchema(), attrs, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  for (GList* l = found; l; l = l->next) {
    auto* item = static_cast<SecretItem*>(l->data);
    EXPECT_FALSE(secret_item_get_locked(item));
    Item i;
    if (GHashTable* a = secret_item_get_attributes(item)) {
      if (auto* acc = static_cast<const char*>(g_hash_table_lookup(a, "account"))) i.account = acc;
      g_hash_table_unref(a);
    }
    if (gchar* label = secret_item_get_label(item)) {
      i.label = label;
      g_free(label);
    }
    if (SecretValue* v = secret_item_get_secret(item)) {
      gsize n = 0;
      const gchar* d = secret_value_get(v, &n);
      i.data.assign(reinterpret_cast<const std::uint8_t*>(d), reinterpret_cast<const std::uint8_t*>(d) + n);
      secret_value_unref(v);
    }
    out.push_back(std::move(i));
  }
  g_list_free_full(found, g_object_unref);
  g_hash_table_unref(attrs);
  g_object_unref(s);
  return out;
}

// The data of every item under the service and account.
inline std::vector<Bytes> secrets(const std::string& service, const std::string& account) {
  std::vector<Bytes> out;
  for (Item& i : items(service, account)) out.push_back(std::move(i.data));
  return out;
}

// A new item even when one with the same attributes exists (as another
// tool might leave), in the default keyring.
inline void addDuplicate(const std::string& service, const std::string& account, const std::string& label,
                         const std::string& data) {
  GHashTable* attrs = attributes(service, account);
  GError* error = nullptr;
  SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "text/plain");
  SecretService* s = openService();
  ASSERT_NE(s, nullptr);
  SecretCollection* c =
      secret_collection_for_alias_sync(s, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(c, nullptr);
  SecretItem* item = secret_item_create_sync(c, itemSchema(), attrs, label.c_str(), value, SECRET_ITEM_CREATE_NONE,
                                             nullptr, &error);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error) g_error_free(error);
  if (item) g_object_unref(item);
  g_object_unref(c);
  g_object_unref(s);
  secret_value_unref(value);
  g_hash_table_unref(attrs);
}

inline void clear(const std::string& service, const std::string& account = {}) {
  GHashTable* attrs = attributes(service, account);
  GError* error = nullptr;
  secret_password_clearv_sync(itemSchema(), attrs, nullptr, &error);
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  g_hash_table_unref(attrs);
}

inline void lockDefaultCollection() {
  SecretService* service = openService();
  ASSERT_NE(service, nullptr);
  GError* error = nullptr;
  SecretCollection* c =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_NE(c, nullptr);
  GList* objects = g_list_append(nullptr, c);
  gint n = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
  ASSERT_EQ(error, nullptr) << error->message;
  EXPECT_EQ(n, 1);
  g_list_free(objects);
  g_object_unref(c);
  g_object_unref(service);
}

// Unlocks with the session's password through gnome-keyring's own method,
// since the standard Unlock asks on a prompt that nobody here answers.
inline void unlockDefaultCollection() {
  const char* password = std::getenv("VD_KEYRING_PASSWORD");
  ASSERT_NE(password, nullptr);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_NE(bus, nullptr) << error->message;
  GVariant* opened = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
      g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, &error);
  ASSERT_NE(opened, nullptr) << error->message;
  GVariant* output = nullptr;
  const gchar* session = nullptr;
  g_variant_get(opened, "(v&o)", &output, &session);
  GVariant* alias = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
      g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_NE(alias, nullptr) << error->message;
  const gchar* collection = nullptr;
  g_variant_get(alias, "(&o)", &collection);
  GVariant* secret = g_variant_new(
      "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1), "text/plain");
  GVariant* done = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
      "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
      g_variant_new("(o@(oayays))", collection, secret), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_NE(done, nullptr) << error->message;
  g_variant_unref(done);
  g_variant_unref(alias);
  g_variant_unref(output);
  g_variant_unref(opened);
  g_object_unref(bus);
}

}  // namespace vd::test::SessionKeyring
