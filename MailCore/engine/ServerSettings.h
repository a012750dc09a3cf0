#pragma once
#include "model/Account.h"
#include "net/imap/ImapConnection.h"
#include "net/smtp/SmtpClient.h"

namespace quillmere {

// The connection settings the engine uses for an account's servers:
// the account's host, port and security, verified TLS 1.2 or later (the
// transport allows nothing weaker) and a 1 MiB IMAP response buffer.
imap::ConnectionSettings imapSettings(const Account& account);
SmtpClient::Options smtpOptions(const Account& account);

}  // namespace quillmere
