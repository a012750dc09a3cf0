/*
 * Turns an account into the connection settings for its IMAP and SMTP servers, and signs a client
 * in with the mechanism the account's kind calls for.
 */
#include "engine/ServerSettings.h"

#include "net/imap/ImapClient.h"

namespace quillmere {

imap::ConnectionSettings imapSettings(const Account& account) {
  imap::ConnectionSettings settings;
  // The cast assigns just the address base, leaving the other settings at their defaults.
  static_cast<ServerAddress&>(settings) = account.imapServer();
  settings.limits.bufferLimit = 1048576;
  return settings;
}

SmtpClient::Options smtpOptions(const Account& account) {
  SmtpClient::Options options;
  static_cast<ServerAddress&>(options) = account.smtpServer();
  return options;
}

void signIn(imap::ImapClient& client, const Account& account, const std::string& secret) {
  if (account.authKind == AuthKind::microsoftOAuth) {
    client.authenticateXOAUTH2(account.username, secret);
  } else {
    client.login(account.username, secret);
  }
}

// Mirrors the IMAP overload: a new AuthKind falls through to the password login unless both get a
// branch.
void signIn(SmtpClient& client, const Account& account, const std::string& secret) {
  if (account.authKind == AuthKind::microsoftOAuth) {
    client.loginXOAuth2(account.username, secret);
  } else {
    client.login(account.username, secret);
  }
}

}  // namespace quillmere
