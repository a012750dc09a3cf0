#pragma once

#include <string>

#include "model/ConnectionSecurity.h"

namespace quillmere {

// Where one mail server listens and how its connection is secured. The
// transport, the IMAP and SMTP clients' settings are this value and more;
// an account gives one per protocol (Account::imapServer, smtpServer).
struct ServerAddress {
  std::string host;
  int port = 0;
  ConnectionSecurity security = ConnectionSecurity::tls;

  bool operator==(const ServerAddress&) const = default;
};

}  // namespace quillmere
