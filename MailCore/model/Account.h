#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "model/Address.h"
#include "model/AuthKind.h"
#include "model/ConnectionSecurity.h"
#include "model/Provider.h"
#include "model/ServerAddress.h"

namespace quillmere {

// One configured mail account, identified by id. A plain value; equality over
// all fields. Its secret (password or refresh token) is never part of it: the
// keyring holds it under id.
struct Account {
  std::string id;           // never changes; a fresh UUID's text for a new account
  std::string name;         // as the interface shows it
  std::string address;      // the account's own address
  std::string displayName;  // the sender name written into From
  Provider provider = Provider::imap;
  int colorIndex = 0;
  std::string imapHost;
  int imapPort = 993;
  ConnectionSecurity imapSecurity = ConnectionSecurity::tls;
  std::string smtpHost;
  int smtpPort = 465;
  ConnectionSecurity smtpSecurity = ConnectionSecurity::tls;
  std::string username;  // the sign-in name for IMAP and SMTP
  AuthKind authKind = AuthKind::password;
  std::string signature;
  std::vector<std::string> aliases;  // further From addresses, in the user's order

  ServerAddress imapServer() const { return {imapHost, imapPort, imapSecurity}; }
  ServerAddress smtpServer() const { return {smtpHost, smtpPort, smtpSecurity}; }

  // An account as setup makes it: without a username the username is the
  // address (an empty username given is kept); aliases start empty.
  static Account make(std::string id, std::string name, std::string address, std::string displayName, Provider provider,
                      int colorIndex, std::string imapHost, int imapPort, ConnectionSecurity imapSecurity,
                      std::string smtpHost, int smtpPort, ConnectionSecurity smtpSecurity,
                      std::optional<std::string> username, AuthKind authKind, std::string signature);

  // The addresses the composer offers as From: the address as stored, then
  // each alias that is not empty and not the address in other letter case.
  // Aliases are neither trimmed nor compared with one another.
  std::vector<std::string> sendingAddresses() const;

  // The account's own sender: displayName and address.
  Address fromAddress() const { return Address{displayName, address}; }

  bool operator==(const Account&) const = default;
};

// JSON form: the 16 field names as keys, all required on reading.
void to_json(nlohmann::json& json, const Account& account);
void from_json(const nlohmann::json& json, Account& account);

}  // namespace quillmere
