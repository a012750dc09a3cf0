/*
 * Stores, reads and deletes one secret per account through libsecret's blocking calls. The
 * functions here share one schema and the same service and account attributes, which is how a
 * later lookup or delete finds what a store wrote. setPassword reports failure by throwing, lookup
 * by its outcome, and deletePassword not at all. Secrets are registered with the log both when
 * stored and when read.
 */
#include "platform/Keychain.h"

#include <libsecret/secret.h>

#include "base/Unicode.h"
#include "platform/Log.h"
#include "platform/Redaction.h"

namespace quillmere {
namespace {

// Static because libsecret is handed a pointer to it on each call. With no flags set, the schema's
// name takes part in matching along with the two attributes.
const SecretSchema* schema() {
  static const SecretSchema accountSchema = {
      "org.quillmere.Quillmere.Account",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &accountSchema;
}

// An empty message counts as none, so the text falls back to the number, as in "code 7".
std::string describe(std::int32_t status, const std::optional<std::string>& message) {
  std::string detail = message && !message->empty() ? *message : "code " + std::to_string(status);
  return "The password could not be saved to your keyring (" + detail + ").";
}

}  // namespace

KeychainError::KeychainError(std::int32_t status, std::optional<std::string> platformMessage)
    : Error(describe(status, platformMessage)), status_(status) {}

namespace Keychain {

void setPassword(std::string_view secret, std::string_view accountID) {
  // The variadic calls below need a null-terminated string, which a string_view does not promise.
  const std::string account(accountID);
  const std::string label = "Quillmere account " + account;
  // Registered before the keyring call, so that the log knows the secret even if storing fails.
  Log::registerSecret(secret);
  // secret_password_store replaces the item with the same attributes in one
  // request, so a failure leaves the previous secret in place.
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GError* error = nullptr;
  gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                      nullptr, &error, "service", kApplicationID, "account",
                                                      account.c_str(), nullptr);
  secret_value_unref(value);
  if (stored) return;
  // -1 stands in when the store failed without giving an error.
  std::int32_t status = error ? error->code : -1;
  std::optional<std::string> message;
  if (error && error->message) {
    // The keyring's message ends up in the exception's text, so it is first passed through a
    // redaction that knows this secret.
    Redaction stored;
    stored.add(secret);
    message = stored.wholeRedacted(error->message);
  }
  g_clear_error(&error);
  throw KeychainError(status, message);
}

Lookup lookup(std::string_view accountID, std::stop_token stop) {
  const std::string account(accountID);
  GError* error = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  SecretValue* value = nullptr;
  {
    // The block ends the callback before the cancellable is released: its destructor waits for a
    // cancel running on another thread. If a stop was already requested, the callback runs at once
    // and the lookup starts out cancelled.
    std::stop_callback cancel(stop, [cancellable] { g_cancellable_cancel(cancellable); });
    value = secret_password_lookup_binary_sync(schema(), cancellable, &error, "service", kApplicationID, "account",
                                               account.c_str(), nullptr);
  }
  g_object_unref(cancellable);
  if (error) {
    // libsecret keeps its connection to the service for the process: one
    // made before a keyring daemon (re)started holds a session the new one
    // never opened, so the next lookup connects afresh.
    Log::sync().error("the keyring could not be read: %s", error->message);
    g_clear_error(&error);
    if (value) secret_value_unref(value);
    secret_service_disconnect();
    return {Lookup::Outcome::unreachable, {}};
  }
  if (!value) return {Lookup::Outcome::missing, {}};
  // The explicit length keeps null bytes inside a secret, so "a\0b" comes back as 3 bytes.
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string secret = Unicode::repaired(std::string_view(bytes ? bytes : "", bytes ? length : 0));
  secret_value_unref(value);
  Log::registerSecret(secret);
  return {Lookup::Outcome::found, std::move(secret)};
}

std::optional<std::string> password(std::string_view accountID, std::stop_token stop) {
  auto found = lookup(accountID, stop);
  if (found.outcome != Lookup::Outcome::found) return std::nullopt;
  return std::move(found.secret);
}

void deletePassword(std::string_view accountID) {
  const std::string account(accountID);
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", kApplicationID, "account", account.c_str(),
                             nullptr);
  // Accepts an unset error too, so success and failure both end here.
  g_clear_error(&error);
}

}  // namespace Keychain
}  // namespace quillmere
