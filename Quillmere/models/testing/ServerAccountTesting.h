#pragma once
// For tests: Alice's account at the test Dovecot and SMTP servers, stored
// with her password in the keyring, and the options of an application model
// over it whose engine waits at most 50 ms between tries.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "model/Account.h"
#include "models/app/AppModel.h"
#include "platform/Keychain.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/SmtpServer.h"

namespace quillmere::testing {

inline constexpr const char* kServerAccountID = "acct";
inline constexpr const char* kServerPassword = "alice-password";

// Certificates of the test CA trusted and a keyring session running, once
// per process.
inline void useTestServers() {
  TestCA::shared().trust();
  KeyringSession::shared();
}

// An SMTP server that takes Alice's sign-in, by STARTTLS.
inline SmtpServer::Options aliceSmtpOptions() {
  SmtpServer::Options options;
  options.user = "alice";
  options.password = kServerPassword;
  return options;
}

// Alice ("acct", "alice@example.com") reading from the test host at
// `imapPort` and sending at `smtpPort` by STARTTLS.
inline Account aliceAccount(int imapPort, int smtpPort, ConnectionSecurity imapSecurity = ConnectionSecurity::tls) {
  return Account::make(kServerAccountID, "Alice", "alice@example.com", "Alice Example", Provider::imap, 0,
                       Dovecot::kHost, imapPort, imapSecurity, Dovecot::kHost, smtpPort, ConnectionSecurity::startTLS,
                       "alice", AuthKind::password, "");
}

// Writes `account` into the store of `dataDir` and `password` into the
// keyring under its id.
inline void storeAccount(const std::filesystem::path& dataDir, const Account& account,
                         const std::string& password = kServerPassword) {
  Store(dataDir / "mail.sqlite").saveAccount(account);
  Keychain::setPassword(password, account.id);
}

// A model over the store of `dataDir`, with its engine; pauses between the
// engine's tries last at most 50 ms, so tests run in real time.
inline AppModel::Options serverModelOptions(const std::filesystem::path& dataDir) {
  AppModel::Options options;
  options.directory = dataDir;
  options.engineTiming.pause = [](Duration wanted) {
    return std::min<Duration>(wanted, std::chrono::milliseconds(50));
  };
  return options;
}

}  // namespace quillmere::testing
