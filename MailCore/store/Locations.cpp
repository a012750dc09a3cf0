#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "store/BodyState.h"
#include "store/IdList.h"
#include "store/Store.h"

namespace quillmere {

using sql::Connection;
using sql::Row;

namespace {

constexpr const char* kLocationColumns =
    "SELECT m.id, m.folderId, m.uid, m.messageId, m.bodyParts, f.path FROM message m JOIN folder f ON f.id = m.folderId";
constexpr size_t kLocationChunk = 500;

MessageLocation locationFromRow(const Row& row) {
  MessageLocation location;
  location.rowID = row.int64(0);
  location.folderID = row.int64(1);
  location.uid = static_cast<std::uint32_t>(row.int64(2));
  location.messageID = row.text(3);
  location.bodyParts = row.optionalBlob(4).value_or(sql::Blob());
  location.folderPath = row.text(5);
  return location;
}

}  // namespace

std::optional<MessageLocation> Store::location(std::int64_t messageRowID) {
  return writer().read([&](Connection& c) {
    std::optional<MessageLocation> found;
    c.each(std::string(kLocationColumns) + " WHERE m.id = ?", [&](const Row& row) { found = locationFromRow(row); },
           messageRowID);
    return found;
  });
}

namespace {

// Hands `take` each row of `select` (ending in "WHERE <id column>") for the
// distinct ids, read in statements of at most kLocationChunk ids.
void eachRowOf(sql::Database& db, std::vector<std::int64_t> ids, const std::string& select,
               const std::function<void(const Row&)>& take) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  db.read([&](Connection& c) {
    forEachIdChunk(ids, kLocationChunk,
                   [&](const std::string& chunk) { c.each(select + " IN (" + chunk + ")", take); });
  });
}

}  // namespace

std::map<std::int64_t, MessageLocation> Store::locations(const std::vector<std::int64_t>& messageRowIDs) {
  std::map<std::int64_t, MessageLocation> found;
  eachRowOf(writer(), messageRowIDs, std::string(kLocationColumns) + "\nWHERE m.id", [&](const Row& row) {
    auto location = locationFromRow(row);
    found[location.rowID] = std::move(location);
  });
  return found;
}

std::map<std::int64_t, MessageIdentity> Store::identities(const std::vector<std::int64_t>& messageRowIDs) {
  std::map<std::int64_t, MessageIdentity> found;
  eachRowOf(writer(), messageRowIDs,
            "SELECT id, messageId, fromEmail, subject, date, size, COALESCE(pendingFolderId, folderId) FROM message "
            "WHERE id",
            [&](const Row& row) {
              found[row.int64(0)] =
                  MessageIdentity{row.text(1), row.text(2), row.text(3), row.real(4), row.int64(5), row.int64(6)};
            });
  return found;
}

std::vector<MessageLocation> Store::messagesMissingBody(const std::string& accountID, int limit) {
  // Written as a literal, not bound, so the partial index message_missing_body
  // (made with the same literal) applies.
  static_assert(BodyState::notFetched == 0);
  return writer().read([&](Connection& c) {
    return c.all<MessageLocation>(std::string(kLocationColumns) +
                                      "\nWHERE m.accountId = ? AND m.bodyState = 0 AND m.pendingFolderId IS NULL "
                                      "ORDER BY m.date DESC LIMIT ?",
                                  locationFromRow, accountID, limit);
  });
}

void Store::deleteMessages(const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return;
  std::string joined = joinIds(ids);
  writer().write([&](Connection& c) {
    c.run("DELETE FROM op WHERE messageRowId IN (" + joined + ")");
    c.run("DELETE FROM message WHERE id IN (" + joined + ")");
  });
}

}  // namespace quillmere
