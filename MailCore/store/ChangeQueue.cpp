#include <algorithm>
#include <map>
#include <string_view>

#include "store/FolderRows.h"
#include "store/IdList.h"
#include "store/MovedCopies.h"
#include "store/Store.h"

namespace quillmere {
namespace {

constexpr size_t kOpDeleteChunk = 500;

std::string_view defaultPath(FolderRole role) {
  switch (role) {
    case FolderRole::inbox: return "INBOX";
    case FolderRole::sent: return "Sent";
    case FolderRole::drafts: return "Drafts";
    case FolderRole::archive: return "Archive";
    case FolderRole::trash: return "Trash";
    case FolderRole::junk: return "Junk";
    case FolderRole::other: return "INBOX";
  }
  return "INBOX";
}

// The account's folder of the role with the lowest id, created with the
// role's default path when the account has none. A folder already at that
// path (a "Trash" the server did not mark as trash) is used as it is: paths
// are unique per account, so inserting another would fail the whole move.
std::int64_t folderForRole(sql::Connection& c, const std::string& accountID, FolderRole role) {
  auto found = c.int64("SELECT id FROM folder WHERE accountId = ? AND role = ? ORDER BY id LIMIT 1", accountID,
                       rawValue(role));
  if (found) return *found;
  c.run("INSERT INTO folder (accountId, path, role) VALUES (?, ?, ?) ON CONFLICT (accountId, path) DO NOTHING", accountID,
        defaultPath(role), rawValue(role));
  return *c.int64("SELECT id FROM folder WHERE accountId = ? AND path = ?", accountID, defaultPath(role));
}

// Where a message is: its account, the folder it shows in (a pending move's
// target, else its stored folder) and the folder that holds its server copy.
struct RowFolders {
  std::string accountID;
  std::int64_t effectiveFolder = 0;
  std::int64_t serverFolder = 0;
};

std::optional<RowFolders> messageLocation(sql::Connection& c, std::int64_t rowID) {
  std::optional<RowFolders> found;
  c.each("SELECT accountId, COALESCE(pendingFolderId, folderId), folderId FROM message WHERE id = ?",
         [&](const sql::Row& row) { found = RowFolders{row.text(0), row.int64(1), row.int64(2)}; }, rowID);
  return found;
}

// Queues a move of one message, replacing any older pending move; a move
// back to the folder that holds the server copy just cancels the pending one.
// A move already on its way to the server stays: only its answer says where
// the server copy is. The user's choice then waits in pendingFolderId, even
// when it is the server folder, and completeMove queues the move to it.
void queueMove(sql::Connection& c, std::int64_t rowID, const RowFolders& location, std::int64_t target) {
  if (c.int64("SELECT 1 FROM op WHERE messageRowId = ? AND kind = 'move' AND inFlight = 1", rowID)) {
    c.run("UPDATE message SET pendingFolderId = ?1, snoozedUntil = CASE WHEN ?1 = folderId THEN snoozedUntil END "
          "WHERE id = ?2",
          target, rowID);
    return;
  }
  c.run("DELETE FROM op WHERE messageRowId = ? AND kind = 'move'", rowID);
  if (location.serverFolder == target) {
    c.run("UPDATE message SET pendingFolderId = NULL WHERE id = ?", rowID);
    return;
  }
  c.run("UPDATE message SET pendingFolderId = ?, snoozedUntil = NULL WHERE id = ?", target, rowID);
  c.run("INSERT INTO op (accountId, kind, messageRowId, targetFolderId) VALUES (?, 'move', ?, ?)", location.accountID,
        rowID, target);
}

// A move that is no longer on its way and did not happen waits again, for
// the folder the user last chose: nothing is left to do after an Undo, and
// a move elsewhere meanwhile replaces it.
void settleMoveNotMade(sql::Connection& c, std::int64_t opID) {
  c.run("UPDATE op SET inFlight = 0, targetUidNext = NULL, awaitingCopy = 0 WHERE id = ?", opID);
  std::optional<std::int64_t> rowID;
  std::int64_t target = 0;
  c.each("SELECT messageRowId, targetFolderId FROM op WHERE id = ? AND kind = 'move'", [&](const sql::Row& row) {
    rowID = row.int64(0);
    target = row.optionalInt64(1).value_or(0);
  }, opID);
  if (!rowID) return;
  auto location = messageLocation(c, *rowID);
  if (location && location->effectiveFolder != target) queueMove(c, *rowID, *location, location->effectiveFolder);
}

// The row of a move the server carried out takes the target folder and
// the copy's UID there, or gives way to a row a header sync stored for the
// copy first; the folder the user chose since (an Undo included) is queued
// as a move of its own in the same write.
void placeMovedRow(sql::Connection& c, std::int64_t opID, std::int64_t messageRowID, std::int64_t targetFolderID,
                   std::uint32_t newUID) {
  auto location = messageLocation(c, messageRowID);
  c.run("DELETE FROM op WHERE id = ?", opID);
  std::int64_t row = messageRowID;
  auto holder = c.int64("SELECT id FROM message WHERE folderId = ? AND uid = ?", targetFolderID, newUID);
  if (holder && *holder != messageRowID) {
    c.run("DELETE FROM message WHERE id = ?", messageRowID);
    row = *holder;
  } else {
    c.run("UPDATE message SET folderId = ?, uid = ?, pendingFolderId = NULL WHERE id = ?", targetFolderID, newUID,
          messageRowID);
  }
  if (!location || (row != messageRowID && location->effectiveFolder == targetFolderID)) return;
  queueMove(c, row, RowFolders{location->accountID, targetFolderID, targetFolderID}, location->effectiveFolder);
}

// A moved message waiting for its copy (awaitingCopy), as the join reads it.
struct AwaitedCopy {
  std::int64_t opID = 0;
  std::int64_t rowID = 0;
  std::uint32_t fromUID = 0;
  std::string key;  // the Message-ID, or sender, subject, date and size for one without
};

std::string copyKey(const sql::Row& row, int first) {
  std::string messageID = row.text(first);
  if (!isLocalMessageID(messageID)) return "id " + messageID;
  return "local " + row.text(first + 1) + "\n" + row.text(first + 2) + "\n" + std::to_string(row.real(first + 3)) +
         "\n" + std::to_string(row.int64(first + 4));
}

}  // namespace

int joinMovedCopies(sql::Connection& c, std::int64_t folderID) {
  std::map<std::string, std::vector<AwaitedCopy>> awaited;  // by key, in the order of their source UIDs
  c.each(
      "SELECT o.id, o.messageRowId, COALESCE(o.targetUidNext, 0), m.messageId, m.fromEmail, m.subject, m.date, m.size "
      "FROM op o JOIN message m ON m.id = o.messageRowId WHERE o.kind = 'move' AND o.awaitingCopy = 1 AND "
      "o.targetFolderId = ? ORDER BY m.uid",
      [&](const sql::Row& row) {
        AwaitedCopy copy{row.int64(0), row.int64(1), static_cast<std::uint32_t>(row.int64(2)), copyKey(row, 3)};
        awaited[copy.key].push_back(std::move(copy));
      },
      folderID);
  int joined = 0;
  for (const auto& [key, rows] : awaited) {
    std::uint32_t fromUID = rows.front().fromUID;
    for (const auto& row : rows) fromUID = std::min(fromUID, row.fromUID);
    // Rows of the folder with the same key that no queued change holds:
    // copies a header sync stored since the move.
    std::vector<std::pair<std::uint32_t, std::int64_t>> copies;
    c.each("SELECT n.uid, n.id, n.messageId, n.fromEmail, n.subject, n.date, n.size FROM message n WHERE n.folderId = ? "
           "AND n.uid >= ? AND NOT EXISTS (SELECT 1 FROM op WHERE op.messageRowId = n.id) ORDER BY n.uid",
           [&](const sql::Row& row) {
             if (copyKey(row, 2) == key) copies.emplace_back(static_cast<std::uint32_t>(row.int64(0)), row.int64(1));
           },
           folderID, fromUID);
    // A move keeps the order of its messages: as many copies as waiting
    // rows pair one to one; any other count waits for the next sync.
    if (copies.size() != rows.size()) continue;
    for (size_t i = 0; i < rows.size(); ++i) {
      placeMovedRow(c, rows[i].opID, rows[i].rowID, folderID, copies[i].first);
      ++joined;
    }
  }
  return joined;
}

namespace {

std::vector<std::int64_t> ids(sql::Connection& c, std::string_view statement, const auto&... args) {
  return c.all<std::int64_t>(statement, [](const sql::Row& row) { return row.int64(0); }, args...);
}

// A conversation's rows, all of them or those shown in folders of the role.
std::vector<std::int64_t> rowsWithRole(sql::Connection& c, const std::string& accountID, const std::string& threadKey,
                                       std::optional<FolderRole> role) {
  if (!role) {
    return ids(c, "SELECT id FROM message INDEXED BY message_thread WHERE accountId = ? AND threadKey = ?", accountID,
               threadKey);
  }
  return ids(c,
             "SELECT m.id FROM message m INDEXED BY message_thread JOIN folder f ON f.id = "
             "COALESCE(m.pendingFolderId, m.folderId)\nWHERE m.accountId = ? AND m.threadKey = ? AND f.role = ?",
             accountID, threadKey, rawValue(*role));
}

std::vector<std::int64_t> rowsInFolder(sql::Connection& c, const std::string& accountID, const std::string& threadKey,
                                       std::int64_t folderID) {
  return ids(c,
             "SELECT id FROM message INDEXED BY message_thread WHERE accountId = ? AND threadKey = ? AND "
             "COALESCE(pendingFolderId, folderId) = ?",
             accountID, threadKey, folderID);
}

std::vector<std::int64_t> conversationRows(sql::Connection& c, const Store::ConversationRows& rows) {
  if (rows.folderID) {
    auto found = rowsInFolder(c, rows.accountID, rows.threadKey, *rows.folderID);
    if (!found.empty()) return found;
  }
  if (rows.role) {
    auto found = rowsWithRole(c, rows.accountID, rows.threadKey, rows.role);
    if (!found.empty() || !rows.orAllRows) return found;
  }
  if (!rows.orAllRows) return {};
  return rowsWithRole(c, rows.accountID, rows.threadKey, std::nullopt);
}

// Moves each message to its own account's folder of the role; see Store::move.
std::vector<Store::MovedMessage> moveRows(sql::Connection& c, const std::vector<std::int64_t>& messageRowIDs,
                                          FolderRole to) {
  std::map<std::string, std::int64_t, std::less<>> targets;  // the role's folder, looked up once per account
  std::vector<Store::MovedMessage> moved;
  for (auto rowID : messageRowIDs) {
    auto location = messageLocation(c, rowID);
    if (!location) continue;
    auto target = targets.find(location->accountID);
    if (target == targets.end()) {
      target = targets.emplace(location->accountID, folderForRole(c, location->accountID, to)).first;
    }
    if (location->effectiveFolder == target->second) continue;
    queueMove(c, rowID, *location, target->second);
    moved.push_back({rowID, location->effectiveFolder});
  }
  return moved;
}

std::vector<Store::MovedMessage> moveRows(sql::Connection& c, const std::vector<std::int64_t>& messageRowIDs,
                                          std::int64_t toFolderID) {
  std::vector<Store::MovedMessage> moved;
  for (auto rowID : messageRowIDs) {
    auto location = messageLocation(c, rowID);
    if (!location || location->effectiveFolder == toFolderID) continue;
    queueMove(c, rowID, *location, toFolderID);
    moved.push_back({rowID, location->effectiveFolder});
  }
  return moved;
}

// One group of a batch move, inside the batch's write.
std::vector<Store::MovedMessage> moveGroup(sql::Connection& c, const Store::MoveGroup& group,
                                           const Store::MoveTarget& to) {
  const auto rows = std::holds_alternative<Store::ConversationRows>(group)
                        ? conversationRows(c, std::get<Store::ConversationRows>(group))
                        : std::get<std::vector<std::int64_t>>(group);
  return std::visit([&](auto target) { return moveRows(c, rows, target); }, to);
}

// The shared step of the three flag setters. The column name is one of
// three constants, never outside input.
void setFlag(sql::Database& db, bool value, std::string_view column,
                    const std::vector<std::int64_t>& messageRowIDs) {
  if (messageRowIDs.empty()) return;
  const std::string col(column);
  const std::string select = "SELECT accountId, " + col + " AS current FROM message WHERE id = ?";
  const std::string update = "UPDATE message SET " + col + " = ? WHERE id = ?";
  const std::string insert = "INSERT INTO op (accountId, kind, messageRowId, " + col + ") VALUES (?, 'flags', ?, ?)";
  db.write([&](sql::Connection& c) {
    for (auto rowID : messageRowIDs) {
      std::optional<std::string> accountID;
      bool current = false;
      c.each(select, [&](const sql::Row& row) {
        accountID = row.text(0);
        current = row.boolean(1);
      }, rowID);
      if (!accountID || current == value) continue;
      c.run(update, value, rowID);
      c.run(insert, *accountID, rowID, value);
    }
  });
}

}  // namespace

void Store::setSeen(bool seen, const std::vector<std::int64_t>& messageRowIDs) {
  setFlag(writer(), seen, "seen", messageRowIDs);
}

void Store::setFlagged(bool flagged, const std::vector<std::int64_t>& messageRowIDs) {
  setFlag(writer(), flagged, "flagged", messageRowIDs);
}

void Store::setAnswered(std::int64_t messageRowID) { setFlag(writer(), true, "answered", {messageRowID}); }

std::vector<Store::MovedMessage> Store::move(const std::vector<std::int64_t>& messageRowIDs, FolderRole to) {
  return writer().write([&](sql::Connection& c) { return moveRows(c, messageRowIDs, to); });
}

std::vector<Store::MovedMessage> Store::move(const std::vector<std::int64_t>& messageRowIDs,
                                             std::int64_t toFolderID) {
  return writer().write([&](sql::Connection& c) { return moveRows(c, messageRowIDs, toFolderID); });
}

std::vector<Store::MovedMessage> Store::move(const ConversationRows& rows, FolderRole to) {
  return writer().write([&](sql::Connection& c) { return moveRows(c, conversationRows(c, rows), to); });
}

std::vector<Store::MovedMessage> Store::move(const ConversationRows& rows, std::int64_t toFolderID) {
  return writer().write([&](sql::Connection& c) { return moveRows(c, conversationRows(c, rows), toFolderID); });
}

std::vector<Store::GroupMove> Store::moveGroups(const std::vector<MoveGroup>& groups, const MoveTarget& to) {
  std::vector<GroupMove> result(groups.size());
  if (groups.empty()) return result;
  try {
    writer().write([&](sql::Connection& c) {
      for (size_t i = 0; i < groups.size(); ++i) result[i].moved = moveGroup(c, groups[i], to);
    });
    return result;
  } catch (const std::exception&) {
    // Rolled back: one group may have failed; the others must still move.
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    result[i] = {};
    try {
      result[i].moved = writer().write([&](sql::Connection& c) { return moveGroup(c, groups[i], to); });
    } catch (const std::exception& error) {
      result[i].failure = error.what();
    }
  }
  return result;
}

void Store::moveOne(std::int64_t messageRowID, std::int64_t toFolderID) {
  writer().write([&](sql::Connection& c) {
    if (auto location = messageLocation(c, messageRowID)) queueMove(c, messageRowID, *location, toFolderID);
  });
}

void Store::moveBack(const std::vector<MovedMessage>& record) {
  if (record.empty()) return;
  try {
    writer().write([&](sql::Connection& c) {
      for (const auto& entry : record) {
        if (auto location = messageLocation(c, entry.rowID)) queueMove(c, entry.rowID, *location, entry.previousFolderID);
      }
    });
    return;
  } catch (const std::exception&) {
    // One entry may have failed; the others must still go back.
  }
  for (const auto& entry : record) {
    try {
      moveOne(entry.rowID, entry.previousFolderID);
    } catch (const std::exception&) {
    }
  }
}

void Store::snooze(const std::vector<std::int64_t>& messageRowIDs, std::optional<Date> until) {
  if (messageRowIDs.empty()) return;
  std::optional<double> seconds;
  if (until) seconds = until->secondsSince1970;
  writer().write([&](sql::Connection& c) {
    for (auto rowID : messageRowIDs) c.run("UPDATE message SET snoozedUntil = ? WHERE id = ?", seconds, rowID);
  });
}

std::optional<Date> Store::nextSnoozeWake(Date after) {
  auto wake = writer().read([&](sql::Connection& c) {
    return c.real("SELECT MIN(snoozedUntil) FROM message WHERE snoozedUntil > ?", after.secondsSince1970);
  });
  if (!wake) return std::nullopt;
  return Date::fromUnix(*wake);
}

std::vector<std::int64_t> Store::messageRowIDs(const std::string& accountID, const std::string& threadKey,
                                               std::optional<FolderRole> role) {
  return writer().read([&](sql::Connection& c) { return rowsWithRole(c, accountID, threadKey, role); });
}

std::vector<std::int64_t> Store::messageRowIDs(const std::string& accountID, const std::string& threadKey,
                                               std::int64_t folderID) {
  return writer().read([&](sql::Connection& c) { return rowsInFolder(c, accountID, threadKey, folderID); });
}

std::vector<std::int64_t> Store::messageRowIDs(const ConversationRows& rows) {
  return writer().read([&](sql::Connection& c) { return conversationRows(c, rows); });
}

std::vector<PendingOp> Store::pendingOps(const std::string& accountID) {
  return writer().read([&](sql::Connection& c) {
    std::vector<PendingOp> ops;
    c.each(
        "SELECT id, accountId, kind, messageRowId, seen, flagged, answered, targetFolderId, inFlight, targetUidNext, "
        "awaitingCopy FROM op WHERE accountId = ? AND attempts < ? ORDER BY id",
        [&](const sql::Row& row) {
          auto kind = pendingOpKind(row.text(2));
          if (!kind) return;
          auto flag = [&](int column) -> std::optional<bool> {
            if (auto value = row.optionalInt64(column)) return *value != 0;
            return std::nullopt;
          };
          std::optional<std::uint32_t> uidNext;
          if (auto value = row.optionalInt64(9)) uidNext = static_cast<std::uint32_t>(*value);
          ops.push_back(PendingOp{row.int64(0), row.text(1), *kind, row.int64(3), flag(4), flag(5), flag(6),
                                  row.optionalInt64(7), row.boolean(8), uidNext, row.boolean(10)});
        },
        accountID, kMaxOpAttempts);
    return ops;
  });
}

void Store::completeOps(const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return;
  writer().write([&](sql::Connection& c) {
    forEachIdChunk(ids, kOpDeleteChunk, [&](const std::string& joined) {
      c.execute("DELETE FROM op WHERE id IN (" + joined + ")");
    });
  });
}

void Store::completeOp(std::int64_t id) {
  writer().write([&](sql::Connection& c) { c.run("DELETE FROM op WHERE id = ?", id); });
}

void Store::failOp(std::int64_t id) {
  writer().write([&](sql::Connection& c) {
    // A move the server carried out is no attempt that failed.
    if (c.int64("SELECT 1 FROM op WHERE id = ? AND awaitingCopy = 1", id)) return;
    c.run("UPDATE op SET attempts = attempts + 1 WHERE id = ?", id);
    settleMoveNotMade(c, id);
    // A move the server keeps refusing is given up: the message shows in the
    // folder that holds the server copy again instead of a target it will
    // never reach. The op row stays as a record of the failure.
    c.run(
        "UPDATE message SET pendingFolderId = NULL WHERE id = (SELECT messageRowId FROM op WHERE id = ?1 AND "
        "kind = 'move' AND attempts >= ?2) AND pendingFolderId = (SELECT targetFolderId FROM op WHERE id = ?1)",
        id, kMaxOpAttempts);
  });
}

std::vector<std::int64_t> Store::startMoves(const std::vector<std::int64_t>& opIDs,
                                            std::optional<std::uint32_t> targetUIDNext) {
  if (opIDs.empty()) return {};
  std::optional<std::int64_t> uidNext;
  if (targetUIDNext) uidNext = *targetUIDNext;
  return writer().write([&](sql::Connection& c) {
    std::vector<std::int64_t> started;
    for (auto id : opIDs) {
      c.run("UPDATE op SET inFlight = 1, targetUidNext = ? WHERE id = ? AND kind = 'move' AND awaitingCopy = 0",
            uidNext, id);
      if (c.changes() == 1) started.push_back(id);
    }
    return started;
  });
}

void Store::moveNotMade(std::int64_t opID) {
  writer().write([&](sql::Connection& c) { settleMoveNotMade(c, opID); });
}

void Store::completeMove(std::int64_t opID, std::int64_t messageRowID, std::int64_t targetFolderID,
                         std::uint32_t newUID) {
  writer().write([&](sql::Connection& c) { placeMovedRow(c, opID, messageRowID, targetFolderID, newUID); });
}

void Store::awaitMovedCopy(std::int64_t opID) {
  writer().write([&](sql::Connection& c) {
    c.run("UPDATE op SET inFlight = 1, awaitingCopy = 1, attempts = 0 WHERE id = ? AND kind = 'move'", opID);
  });
}

int Store::joinMovedCopies(std::int64_t folderID) {
  return writer().write([&](sql::Connection& c) { return quillmere::joinMovedCopies(c, folderID); });
}

std::optional<FolderRecord> Store::folder(std::int64_t id) {
  return writer().read([&](sql::Connection& c) {
    std::optional<FolderRecord> found;
    c.each(std::string("SELECT ") + kFolderColumns + " FROM folder WHERE id = ?",
           [&](const sql::Row& row) { found = folderFromRow(row); }, id);
    return found;
  });
}

}  // namespace quillmere
