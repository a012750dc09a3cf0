/*
 * Builds accounts from setup values, derives the addresses offered as From, and converts accounts
 * to and from JSON. The two JSON functions share one set of keys, so a field added to one must be
 * added to the other or it is lost on the way through.
 */
#include "model/Account.h"

#include "base/Unicode.h"
#include "model/JSON.h"

namespace quillmere {

Account Account::make(std::string id, std::string name, std::string address, std::string displayName, Provider provider,
                      int colorIndex, std::string imapHost, int imapPort, ConnectionSecurity imapSecurity,
                      std::string smtpHost, int smtpPort, ConnectionSecurity smtpSecurity,
                      std::optional<std::string> username, AuthKind authKind, std::string signature) {
  Account account;
  // Set first because the fallback copies address, which is moved from further down; after that
  // move its content is no longer dependable.
  account.username = username ? std::move(*username) : address;
  account.id = std::move(id);
  account.name = std::move(name);
  account.address = std::move(address);
  account.displayName = std::move(displayName);
  account.provider = provider;
  account.colorIndex = colorIndex;
  account.imapHost = std::move(imapHost);
  account.imapPort = imapPort;
  account.imapSecurity = imapSecurity;
  account.smtpHost = std::move(smtpHost);
  account.smtpPort = smtpPort;
  account.smtpSecurity = smtpSecurity;
  account.authKind = authKind;
  account.signature = std::move(signature);
  return account;
}

std::vector<std::string> Account::sendingAddresses() const {
  // The account's own address goes in unconditionally, even when empty, so the result has at least
  // one entry and the own address is first.
  std::vector<std::string> addresses{address};
  auto ownAddress = Unicode::lowercased(address);
  for (const auto& alias : aliases) {
    if (alias.empty() || Unicode::lowercased(alias) == ownAddress) continue;
    addresses.push_back(alias);
  }
  return addresses;
}

void to_json(JSON& json, const Account& account) {
  // The braces give a JSON object because each inner list is a pair starting with a string; an
  // entry of another shape would turn the whole value into an array.
  json = JSON{{"id", account.id},
              {"name", account.name},
              {"address", account.address},
              {"displayName", account.displayName},
              {"provider", account.provider},
              {"colorIndex", account.colorIndex},
              {"imapHost", account.imapHost},
              {"imapPort", account.imapPort},
              {"imapSecurity", account.imapSecurity},
              {"smtpHost", account.smtpHost},
              {"smtpPort", account.smtpPort},
              {"smtpSecurity", account.smtpSecurity},
              {"username", account.username},
              {"authKind", account.authKind},
              {"signature", account.signature},
              {"aliases", account.aliases}};
}

void from_json(const JSON& json, Account& account) {
  // Fields are assigned one by one, so an exception partway leaves the account with a mix of new
  // and old values.
  account.id = requiredField<std::string>(json, "id");
  account.name = requiredField<std::string>(json, "name");
  account.address = requiredField<std::string>(json, "address");
  account.displayName = requiredField<std::string>(json, "displayName");
  account.provider = requiredField<Provider>(json, "provider");
  account.colorIndex = requiredField<int>(json, "colorIndex");
  account.imapHost = requiredField<std::string>(json, "imapHost");
  account.imapPort = requiredField<int>(json, "imapPort");
  account.imapSecurity = requiredField<ConnectionSecurity>(json, "imapSecurity");
  account.smtpHost = requiredField<std::string>(json, "smtpHost");
  account.smtpPort = requiredField<int>(json, "smtpPort");
  account.smtpSecurity = requiredField<ConnectionSecurity>(json, "smtpSecurity");
  account.username = requiredField<std::string>(json, "username");
  account.authKind = requiredField<AuthKind>(json, "authKind");
  account.signature = requiredField<std::string>(json, "signature");
  account.aliases = requiredField<std::vector<std::string>>(json, "aliases");
}

}  // namespace quillmere
