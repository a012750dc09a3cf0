#pragma once
#include <chrono>

#include "model/Account.h"
#include "net/imap/ImapConnection.h"
#include "net/smtp/SmtpClient.h"

namespace quillmere {

namespace imap {
class ImapClient;
}

// The connection settings the engine uses for an account's servers:
// the account's host, port and security, verified TLS 1.2 or later (the
// transport allows nothing weaker) and a 1 MiB IMAP response buffer.
imap::ConnectionSettings imapSettings(const Account& account);
SmtpClient::Options smtpOptions(const Account& account);

// How long a server may take to be reached, and to accept a sign-in.
constexpr std::chrono::seconds kConnectLimit{20};
constexpr std::chrono::seconds kSignInLimit{30};

// Signs in the account's way: XOAUTH2 with an access token as `secret` for
// Microsoft accounts, the password otherwise. Throws the client's error.
void signIn(imap::ImapClient& client, const Account& account, const std::string& secret);
void signIn(SmtpClient& client, const Account& account, const std::string& secret);

}  // namespace quillmere
