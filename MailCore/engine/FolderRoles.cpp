/*
 * Hands out roles by walking a fixed table, one role at a time, and searching the whole listing
 * for each. The search returns an index, so the result lines up with the input and a mailbox found
 * earlier can be recognised as taken. Only constant tables are kept between calls.
 */
#include "engine/FolderRoles.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/ASCII.h"

namespace quillmere::FolderRoles {
namespace {

// The names must be written in lower case, since they are compared with a lower-cased mailbox
// name. The views point at string literals, which outlive the tables.
struct Lookup {
  std::string_view attribute;
  std::vector<std::string_view> names;
};

// The lower-cased name's pieces split at "/" and ".", empty ones dropped.
std::vector<std::string> components(const std::string& name) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : name) {
    if (c == '/' || c == '.') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it is emptied before the next piece is
      // gathered.
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

bool matchesName(const imap::Mailbox& mailbox, const std::vector<std::string_view>& names) {
  auto known = [&names](const std::string& candidate) {
    return std::find(names.begin(), names.end(), candidate) != names.end();
  };
  std::string name = asciiLowercased(mailbox.name);
  // The whole name comes first: "[gmail]/sent mail" is known only whole, not by its last piece
  // "sent mail".
  if (known(name)) return true;
  auto pieces = components(name);
  if (!pieces.empty() && known(pieces.back())) return true;
  // "INBOX.Junk.E-mail" ends in the unknown "e-mail", but its last two pieces give "junk e-mail",
  // which is known.
  return pieces.size() >= 2 && known(pieces[pieces.size() - 2] + " " + pieces.back());
}

std::optional<size_t> find(const std::vector<imap::Mailbox>& mailboxes, const Lookup& lookup, bool inbox) {
  for (size_t i = 0; i < mailboxes.size(); ++i) {
    if (mailboxes[i].hasAttribute(lookup.attribute)) return i;
  }
  for (size_t i = 0; i < mailboxes.size(); ++i) {
    // The inbox must match by its whole name: a nested "Work/Inbox" does not count.
    if (inbox ? asciiLowercased(mailboxes[i].name) == "inbox" : matchesName(mailboxes[i], lookup.names)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::vector<FolderRole> assign(const std::vector<imap::Mailbox>& selectable) {
  static const std::array<std::pair<FolderRole, Lookup>, 6> kLookups = {{
      {FolderRole::inbox, {"\\Inbox", {}}},
      {FolderRole::sent, {"\\Sent", {"sent", "sent messages", "sent items", "[gmail]/sent mail"}}},
      {FolderRole::drafts, {"\\Drafts", {"drafts", "[gmail]/drafts"}}},
      {FolderRole::trash, {"\\Trash", {"trash", "deleted messages", "deleted items", "[gmail]/trash"}}},
      {FolderRole::junk, {"\\Junk", {"junk", "spam", "junk e-mail", "[gmail]/spam"}}},
      {FolderRole::archive, {"\\Archive", {"archive", "archives"}}},
  }};
  static const Lookup kAllMail{"\\All", {"all mail", "[gmail]/all mail", "[google mail]/all mail"}};

  std::vector<std::optional<FolderRole>> roles(selectable.size());
  for (const auto& [role, lookup] : kLookups) {
    auto found = find(selectable, lookup, role == FolderRole::inbox);
    if (!found && role == FolderRole::archive) found = find(selectable, kAllMail, false);
    // If the mailbox found already has a role, this role stays unassigned; no second candidate is
    // looked for.
    if (found && !roles[*found]) roles[*found] = role;
  }
  std::vector<FolderRole> result;
  result.reserve(roles.size());
  for (const auto& role : roles) result.push_back(role.value_or(FolderRole::other));
  return result;
}

}  // namespace quillmere::FolderRoles
