#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Account.h"
#include "model/Address.h"
#include "models/app/ComposerDraft.h"

namespace quillmere {

// The rules behind the composer's header fields and body placeholder: what
// the From menu offers and shows, the recipients' avatars and their texts,
// and the key of automatic saving. Pure; any thread.
namespace ComposerFields {

// The entries typed into a recipients text: cut at every ",", ";" and line
// feed, empty pieces dropped; pieces keep their blanks.
std::vector<std::string> splitRecipients(std::string_view text);

// What keeps a draft from being sent, by its recipients: "Add at least one
// recipient." when no field holds an address; else, when some entry (cut as
// splitRecipients cuts, trimmed of spaces and tabs, blank ones dropped)
// holds none, that entry between curly quotes and " isn't a complete email
// address."; nothing when every entry is an address.
std::optional<std::string> recipientProblem(std::string_view to, std::string_view cc, std::string_view bcc);

// The From menu is offered with more than one account, or with one that
// can send from more than one address.
bool hasFromChoices(const std::vector<Account>& accounts);

// One entry of the From menu: "<account name>  <address>"; `isCurrent`
// for the address the draft goes out from.
struct FromItem {
  std::string accountID;
  std::string address;
  std::string title;
  bool isCurrent = false;
  bool operator==(const FromItem&) const = default;
};
// Every sending address of every account, accounts in their stored order;
// the current one is the draft's alias of its account, else the account's
// own address.
std::vector<FromItem> fromItems(const std::vector<Account>& accounts, const std::string& accountID,
                                const std::optional<std::string>& fromAddress);

// What choosing `address` of `account` makes of the draft's sender: the
// account, and no alias when the address is the account's own (compared
// exactly, letter case included).
struct FromChoice {
  std::string accountID;
  std::optional<std::string> fromAddress;
  bool operator==(const FromChoice&) const = default;
};
FromChoice selectFrom(const Account& account, const std::string& address);

// The From menu's label: the account's logo only when the draft's account
// exists; the alias, else the account's address, else nothing.
struct FromLabel {
  bool showsLogo = false;
  Provider provider = Provider::imap;
  std::string text;
  bool operator==(const FromLabel&) const = default;
};
FromLabel fromLabel(const std::optional<Account>& account, const std::optional<std::string>& fromAddress);

// The avatar stack of the To field: at most three pictures, "+N" for the
// rest, the tooltip (one line per address: "name <address>" or the bare
// address) and the accessible "Sending to …".
struct RecipientAvatars {
  static constexpr size_t kShown = 3;
  std::vector<Address> shown;
  std::string overflow;  // "" with three or fewer
  std::string help;
  std::string accessibleName;
  bool operator==(const RecipientAvatars&) const = default;
};
RecipientAvatars recipientAvatars(const std::vector<Address>& recipients);

// "Write to <first name or address>…" for the first address of `to`,
// "Write your message…" without one.
std::string bodyPlaceholder(std::string_view to);

// The names the body's spelling marks leave alone: each recipient's
// display name and the part of the address before "@", of To, Cc and Bcc
// in that order, each once.
std::vector<std::string> recipientNames(std::string_view to, std::string_view cc, std::string_view bcc);

// What a change must touch for automatic saving to start again: To, Cc,
// Bcc, subject, body, the number of attachments and the account, joined
// by "|".
std::string autosaveKey(const ComposerDraft& draft);

}  // namespace ComposerFields
}  // namespace quillmere
