#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "store/DraftRows.h"
#include "store/FolderRows.h"
#include "store/IdList.h"
#include "store/Observation.h"
#include "store/Store.h"

namespace quillmere {

using sql::Connection;
using sql::Row;

FolderRecord folderFromRow(const Row& row) {
  FolderRecord folder;
  folder.id = row.int64(0);
  folder.accountID = row.text(1);
  folder.path = row.text(2);
  folder.role = folderRole(row.text(3)).value_or(FolderRole::other);
  folder.uidValidity = row.int64(4);
  if (!row.isNull(5)) folder.delimiter = row.text(5);
  return folder;
}

std::string likePrefixPattern(std::string_view prefix) {
  std::string pattern;
  for (char c : prefix) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

namespace {

std::vector<FolderRecord> accountFolders(Connection& c, const std::string& accountID) {
  return c.all<FolderRecord>(std::string("SELECT ") + kFolderColumns + " FROM folder WHERE accountId = ? ORDER BY id",
                             folderFromRow, accountID);
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A role folder the server no longer lists stays, emptied of what its old
// server copy held: the session makes it again when it is needed (a move
// into it, a draft to upload), and a row this device made before the server
// had it waits for that alike. Inside the caller's write.
void emptyGoneRoleFolder(Connection& c, const FolderRecord& gone) {
  if (gone.uidValidity == 0) return;  // never selected: nothing of it is stored
  c.run("DELETE FROM message WHERE folderId = ? AND id NOT IN "
        "(SELECT messageRowId FROM op WHERE attempts < ?)",
        gone.id, Store::kMaxOpAttempts);
  c.run("UPDATE folder SET uidValidity = 0, backfillCursor = NULL WHERE id = ?", gone.id);
  if (gone.role == FolderRole::drafts) requeueDraftUploadsIn(c, gone.accountID);
}

// Drops a user's folder the server no longer lists, inside the caller's
// write. True when queued moves into it were given up.
bool dropGoneFolder(Connection& c, const FolderRecord& gone) {
  // A move into it can never be carried out: the message shows again in the
  // folder that holds its server copy.
  c.run("UPDATE message SET pendingFolderId = NULL WHERE pendingFolderId = ?", gone.id);
  bool abandoned = c.changes() > 0;
  c.run("DELETE FROM op WHERE kind = 'move' AND targetFolderId = ?", gone.id);
  // Its server copies went with it. A message whose change is still on its
  // way stays until the push has settled that change (it drops the change
  // of a folder the server does not list); the next listing takes it.
  c.run("DELETE FROM message WHERE folderId = ? AND id NOT IN "
        "(SELECT messageRowId FROM op WHERE attempts < ?)",
        gone.id, Store::kMaxOpAttempts);
  if (!c.int64("SELECT EXISTS (SELECT 1 FROM message WHERE folderId = ?)", gone.id).value_or(0)) {
    c.run("DELETE FROM folder WHERE id = ?", gone.id);
  }
  return abandoned;
}

}  // namespace

std::vector<FolderRecord> Store::saveFolders(const std::string& accountID,
                                             const std::vector<std::pair<std::string, FolderRole>>& folders) {
  return writer().write([&](Connection& c) {
    for (const auto& [path, role] : folders) {
      c.run("INSERT INTO folder (accountId, path, role) VALUES (?, ?, ?)\n"
            "ON CONFLICT (accountId, path) DO UPDATE SET role = excluded.role",
            accountID, path, rawValue(role));
    }
    return accountFolders(c, accountID);
  });
}

Store::SavedListing Store::saveListing(const std::string& accountID, const std::vector<ListedFolder>& listed) {
  return writer().write([&](Connection& c) {
    std::set<std::string> paths;
    for (const auto& folder : listed) {
      std::optional<std::string> delimiter;
      if (!folder.delimiter.empty()) delimiter = folder.delimiter;
      c.run("INSERT INTO folder (accountId, path, role, delimiter) VALUES (?, ?, ?, ?)\n"
            "ON CONFLICT (accountId, path) DO UPDATE SET role = excluded.role, delimiter = excluded.delimiter",
            accountID, folder.path, rawValue(folder.role), delimiter);
      paths.insert(folder.path);
    }
    SavedListing saved;
    if (isCompleteListing(listed)) {
      for (const auto& folder : accountFolders(c, accountID)) {
        if (paths.count(folder.path)) continue;
        if (folder.role != FolderRole::other) {
          emptyGoneRoleFolder(c, folder);
        } else if (dropGoneFolder(c, folder)) {
          saved.abandonedMoveTargets.push_back(folder);
        }
      }
    }
    saved.folders = accountFolders(c, accountID);
    return saved;
  });
}

bool Store::isCompleteListing(const std::vector<ListedFolder>& listed) {
  return std::any_of(listed.begin(), listed.end(),
                     [](const ListedFolder& folder) { return folder.role == FolderRole::inbox || folder.path == "INBOX"; });
}

std::vector<FolderRecord> Store::folders(const std::string& accountID) {
  return writer().read([&](Connection& c) { return accountFolders(c, accountID); });
}

namespace {

std::vector<FolderRecord> userFoldersIn(Connection& c) {
  auto all = c.all<FolderRecord>(std::string("SELECT ") + kFolderColumns +
                                     " FROM folder WHERE role = 'other' ORDER BY accountId, path COLLATE NOCASE",
                                 folderFromRow);
  std::vector<FolderRecord> user;
  for (auto& folder : all) {
    if (folder.isUserFolder()) user.push_back(std::move(folder));
  }
  return user;
}

}  // namespace

std::vector<FolderRecord> Store::userFolders() { return writer().read(userFoldersIn); }

Stream<std::vector<FolderRecord>> Store::observeUserFolders() {
  return observeValue<std::vector<FolderRecord>>(
      writer_, [](Connection& c, std::set<std::string>&) { return userFoldersIn(c); });
}

void Store::renameFolder(const std::string& accountID, const std::string& from, const std::string& to,
                         const std::string& delimiter) {
  writer().write([&](Connection& c) {
    c.run("UPDATE folder SET path = ? WHERE accountId = ? AND path = ?", to, accountID, from);
    // LIKE ignores ASCII letter case, server paths do not: only the exact
    // subtree is renamed, never a sibling spelled in another case.
    std::string below = from + delimiter;
    std::vector<std::pair<std::int64_t, std::string>> children;
    c.each("SELECT id, path FROM folder WHERE accountId = ? AND path LIKE ? ESCAPE '\\'",
           [&](const Row& row) {
             std::string path = row.text(1);
             if (hasPrefix(path, below)) children.emplace_back(row.int64(0), std::move(path));
           },
           accountID, likePrefixPattern(below));
    for (const auto& [id, path] : children) {
      c.run("UPDATE folder SET path = ? WHERE id = ?", to + path.substr(from.size()), id);
    }
  });
}

void Store::removeFolder(const std::string& accountID, const std::string& path) {
  writer().write([&](Connection& c) {
    // Below a folder listed with "/", "Lists.b" is a sibling, not a child.
    std::string delimiter =
        c.text("SELECT COALESCE(delimiter, '') FROM folder WHERE accountId = ? AND path = ?", accountID, path)
            .value_or("");
    auto below = [&](const std::string& found) {
      if (delimiter.empty()) return hasPrefix(found, path + "/") || hasPrefix(found, path + ".");
      return hasPrefix(found, path + delimiter);
    };
    std::vector<std::int64_t> ids;
    c.each("SELECT id, path FROM folder WHERE accountId = ? AND (path = ? OR path LIKE ? ESCAPE '\\' OR path LIKE ? ESCAPE '\\')",
           [&](const Row& row) {
             std::string found = row.text(1);
             // As in renameFolder: the exact subtree only, whatever LIKE's case folding matched.
             if (found == path || below(found)) ids.push_back(row.int64(0));
           },
           accountID, path, likePrefixPattern(path + "/"), likePrefixPattern(path + "."));
    if (ids.empty()) return;
    std::string joined = joinIds(ids);
    c.run("DELETE FROM op WHERE messageRowId IN (SELECT id FROM message WHERE folderId IN (" + joined + "))");
    c.run("DELETE FROM message WHERE folderId IN (" + joined + ")");
    c.run("DELETE FROM folder WHERE id IN (" + joined + ")");
  });
}

void Store::setUIDValidity(std::int64_t uidValidity, std::int64_t folderID) {
  writer().write([&](Connection& c) {
    auto stored = c.int64("SELECT uidValidity FROM folder WHERE id = ?", folderID);
    if (stored && *stored != 0 && *stored != uidValidity) {
      c.run("DELETE FROM message WHERE folderId = ?", folderID);
      c.run("UPDATE folder SET backfillCursor = NULL WHERE id = ?", folderID);
      // A Drafts folder made anew holds none of the copies the drafts were
      // uploaded as.
      auto account = c.text("SELECT accountId FROM folder WHERE id = ? AND role = 'drafts'", folderID);
      if (account) requeueDraftUploadsIn(c, *account);
    }
    c.run("UPDATE folder SET uidValidity = ? WHERE id = ?", uidValidity, folderID);
  });
}

void Store::deleteAllMessages(std::int64_t folderID) {
  writer().write([&](Connection& c) {
    c.run("DELETE FROM message WHERE folderId = ? AND id NOT IN (SELECT messageRowId FROM op)", folderID);
  });
}

std::optional<std::uint32_t> Store::backfillCursor(std::int64_t folderID) {
  return writer().read([&](Connection& c) -> std::optional<std::uint32_t> {
    auto cursor = c.int64("SELECT backfillCursor FROM folder WHERE id = ?", folderID);
    if (!cursor) return std::nullopt;
    return static_cast<std::uint32_t>(*cursor);
  });
}

void Store::setBackfillCursor(std::int64_t folderID, std::optional<std::uint32_t> uid) {
  writer().write([&](Connection& c) { c.run("UPDATE folder SET backfillCursor = ? WHERE id = ?", uid, folderID); });
}

FolderExtent Store::extent(std::int64_t folderID) {
  return writer().read([&](Connection& c) {
    FolderExtent extent;
    c.each("SELECT COUNT(*) AS n, COALESCE(MIN(uid), 0) AS lo, COALESCE(MAX(uid), 0) AS hi FROM message WHERE folderId = ?",
           [&](const Row& row) {
             extent.count = row.int64(0);
             extent.minUID = static_cast<std::uint32_t>(row.int64(1));
             extent.maxUID = static_cast<std::uint32_t>(row.int64(2));
           },
           folderID);
    return extent;
  });
}

}  // namespace quillmere
