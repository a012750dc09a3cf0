#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/FolderRole.h"
#include "model/RawValue.h"
#include "text/SearchQuery.h"

namespace quillmere {

// The inbox split: conversations from people, and updates (every message
// automated or sent from one of the user's accounts).
enum class MailCategory { people, updates };

template <>
struct EnumCases<MailCategory> {
  static constexpr std::array all = {MailCategory::people, MailCategory::updates};
};

constexpr std::string_view rawValue(MailCategory category) {
  return category == MailCategory::people ? "people" : "updates";
}

// Describes one list of conversations: a mailbox or folder, or a search,
// with its filters and row limit. A plain value.
struct ThreadQuery {
  // Which mailbox or folder the list shows.
  struct Scope {
    enum class Kind { role, folder, starred, snoozed, waiting };
    Kind kind = Kind::role;
    FolderRole folderRole = FolderRole::inbox;  // the payload of role
    std::int64_t folderID = 0;                  // the payload of folder

    // Every folder with the role (in every account, or the query's account).
    static Scope role(FolderRole role) { return Scope{Kind::role, role, 0}; }
    // That one folder.
    static Scope folder(std::int64_t id) { return Scope{Kind::folder, FolderRole::inbox, id}; }
    // Flagged messages outside trash and junk.
    static Scope starred() { return Scope{Kind::starred, FolderRole::inbox, 0}; }
    // Messages snoozed into the future.
    static Scope snoozed() { return Scope{Kind::snoozed, FolderRole::inbox, 0}; }
    // Conversations in which the user wrote last.
    static Scope waiting() { return Scope{Kind::waiting, FolderRole::inbox, 0}; }

    // Same case and, for role and folder, the same payload.
    bool operator==(const Scope& other) const {
      if (kind != other.kind) return false;
      if (kind == Kind::role) return folderRole == other.folderRole;
      if (kind == Kind::folder) return folderID == other.folderID;
      return true;
    }
  };

  Scope scope;                           // ignored while the search is not empty
  std::optional<std::string> accountID;  // absent: every account
  bool unreadOnly = false;               // only conversations with an unread listed message
  SearchQuery search;                    // empty: no search
  int limit = 300;                       // maximum number of conversations
  std::optional<MailCategory> category;  // absent: no inbox split
  bool starredOnly = false;
  bool attachmentsOnly = false;

  ThreadQuery() = default;
  ThreadQuery(Scope scope, std::optional<std::string> accountID, bool unreadOnly, SearchQuery search,
              std::optional<MailCategory> category, int limit)
      : scope(scope), accountID(std::move(accountID)), unreadOnly(unreadOnly), search(std::move(search)), limit(limit),
        category(category) {}

  bool operator==(const ThreadQuery&) const = default;
};

}  // namespace quillmere
