#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "model/Error.h"

namespace quillmere {

// Storing a secret failed. status is the keyring's error code; the message
// that came with it, when there was one, goes into the description.
class KeychainError : public Error {
 public:
  KeychainError(std::int32_t status, std::optional<std::string> platformMessage);

  std::int32_t status() const { return status_; }
  // "The password could not be saved to your keyring (<message or code N>)."
  std::string errorDescription() const { return what(); }
  std::optional<std::string> localizedDescription() const override { return errorDescription(); }

 private:
  std::int32_t status_;
};

// Each account's one secret (its password, or a Microsoft refresh token) in
// the user's keyring through the Secret Service, as an item with the
// attributes service = the application id and account = the account id.
// Synchronous; any thread; no state of its own between calls. Every call may
// block on the Secret Service (D-Bus), which can ask the user to unlock the
// keyring.
namespace Keychain {

// Leaves exactly one item for the account, holding secret's bytes. The item
// is replaced in one step: when storing fails the previous secret stays and
// KeychainError is thrown.
void setPassword(std::string_view secret, std::string_view accountID);

// What reading an account's secret found. "unreachable" is a keyring that
// did not answer the question (no Secret Service on the bus, one that failed
// or was stopped waiting): the secret may well be stored.
struct Lookup {
  enum class Outcome { found, missing, unreachable };
  Outcome outcome = Outcome::missing;
  std::string secret;  // when found
};

// The stored secret, with bytes that are not UTF-8 replaced by U+FFFD. A
// stop requested on `stop` ends a lookup still waiting for the keyring, as
// unreachable.
Lookup lookup(std::string_view accountID, std::stop_token stop = {});

// lookup()'s secret when found; no value when it is missing or the keyring
// cannot be read.
std::optional<std::string> password(std::string_view accountID, std::stop_token stop = {});

// Removes the account's item if there is one; failures are ignored.
void deletePassword(std::string_view accountID);

}  // namespace Keychain
}  // namespace quillmere
