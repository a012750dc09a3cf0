#include "store/DraftRows.h"
#include "store/Payload.h"
#include "store/StopRecovery.h"
#include "store/Store.h"

namespace quillmere {
namespace {

// Columns in this order: id, accountId, payload, revision, serverUID, deleted,
// serverUIDValidity, uploadMessageId.
constexpr const char* kDraftColumns =
    "d.id, d.accountId, d.payload, d.revision, d.serverUID, d.deleted, d.serverUIDValidity, d.uploadMessageId";

std::optional<LocalDraft> draftFromRow(const sql::Row& row) {
  auto message = decodePayload<OutgoingMessage>(row, 2);
  if (!message) return std::nullopt;
  std::optional<std::uint32_t> serverUID;
  if (auto uid = row.optionalInt64(4)) serverUID = static_cast<std::uint32_t>(*uid);
  std::optional<std::uint32_t> validity;
  if (auto value = row.optionalInt64(6)) validity = static_cast<std::uint32_t>(*value);
  std::optional<std::string> uploadMessageID;
  if (!row.isNull(7)) uploadMessageID = row.text(7);
  return LocalDraft{row.int64(0), row.text(1), std::move(*message), row.int64(3), serverUID, row.boolean(5), validity,
                    std::move(uploadMessageID)};
}

// saveDraft inside the caller's write.
std::int64_t saveDraftIn(sql::Connection& c, std::optional<std::int64_t> id, const OutgoingMessage& message,
                         const sql::Blob& payload, double now) {
  if (id && c.int64("SELECT EXISTS (SELECT 1 FROM draft WHERE id = ? AND deleted = 0)", *id) == 1) {
    // A copy uploaded for another account lives in that account's Drafts
    // folder: a deleted row of the old account removes it there, and the
    // draft starts without a copy, so no UID of the old folder is ever
    // used in the new account's.
    c.run("INSERT INTO draft (accountId, payload, updatedAt, revision, uploadedRevision, serverUID, deleted, "
          "serverUIDValidity, uploadMessageId) SELECT accountId, payload, ?, 1, 0, serverUID, 1, serverUIDValidity, "
          "uploadMessageId FROM draft "
          "WHERE id = ? AND accountId <> ? AND (serverUID IS NOT NULL OR uploadMessageId IS NOT NULL)",
          now, *id, message.accountID);
    c.run("UPDATE draft SET serverUID = NULL, serverUIDValidity = NULL, uploadMessageId = NULL "
          "WHERE id = ? AND accountId <> ?",
          *id, message.accountID);
    c.run("UPDATE draft SET payload = ?, accountId = ?, updatedAt = ?, revision = revision + 1 WHERE id = ?",
          payload, message.accountID, now, *id);
    return *id;
  }
  c.run("INSERT INTO draft (accountId, payload, updatedAt) VALUES (?, ?, ?)", message.accountID, payload, now);
  return c.lastInsertRowID();
}

}  // namespace

std::int64_t Store::saveDraft(std::optional<std::int64_t> id, const OutgoingMessage& message) {
  auto payload = encodePayload(message);
  double now = clock_().secondsSince1970;
  return writer().write([&](sql::Connection& c) { return saveDraftIn(c, id, message, payload, now); });
}

std::optional<std::int64_t> StopRecovery::takeBackOutgoing(Store& store, std::int64_t id,
                                                           std::optional<std::int64_t> draftID,
                                                           const OutgoingMessage& draft, Date now) {
  auto payload = encodePayload(draft);
  return store.writer().write([&](sql::Connection& c) -> std::optional<std::int64_t> {
    c.run("DELETE FROM outbox WHERE id = ? AND claimedAt IS NULL", id);
    if (c.changes() != 1) return std::nullopt;
    return saveDraftIn(c, draftID, draft, payload, now.secondsSince1970);
  });
}

bool StopRecovery::hasLiveDraft(Store& store, std::int64_t id) {
  return store.writer().read([&](sql::Connection& c) {
    return c.int64("SELECT EXISTS (SELECT 1 FROM draft WHERE id = ? AND deleted = 0)", id) == 1;
  });
}

std::optional<std::string> StopRecovery::draftUploadMessageID(Store& store, std::int64_t id,
                                                              const std::string& candidate) {
  return store.writer().write([&](sql::Connection& c) -> std::optional<std::string> {
    c.run("UPDATE draft SET uploadMessageId = COALESCE(uploadMessageId, ?) WHERE id = ?", candidate, id);
    return c.text("SELECT uploadMessageId FROM draft WHERE id = ?", id);
  });
}

void requeueDraftUploadsIn(sql::Connection& c, const std::string& accountID) {
  // The Message-ID of the copies stays: the uploader finds by it any copy
  // another client put into the new folder, and keeps just one.
  c.run("UPDATE draft SET uploadedRevision = 0, serverUID = NULL, serverUIDValidity = NULL "
        "WHERE accountId = ? AND deleted = 0",
        accountID);
}

void deleteDraftIn(sql::Connection& c, std::int64_t id) {
  // A draft with a Message-ID for its copies may have one on the server even
  // without a recorded UID (a stop came between an append and its record):
  // the uploader looks for it before the row goes.
  if (c.int64("SELECT 1 FROM draft WHERE id = ? AND (serverUID IS NOT NULL OR uploadMessageId IS NOT NULL)", id)) {
    // The synced copy of the upload leaves the lists, counts and search
    // with the draft, not once the uploader has removed the server's copy
    // and the folder has been synced again. A copy in a Drafts folder made
    // anew (another UIDVALIDITY) is not ours.
    c.run("DELETE FROM message WHERE id IN (SELECT m.id FROM draft d\n"
          "JOIN folder f ON f.accountId = d.accountId AND f.role = 'drafts'\n"
          "JOIN message m ON m.folderId = f.id AND m.uid = d.serverUID\n"
          "WHERE d.id = ? AND (d.serverUIDValidity IS NULL OR f.uidValidity = 0 OR "
          "f.uidValidity = d.serverUIDValidity))",
          id);
    c.run("UPDATE draft SET deleted = 1, revision = revision + 1 WHERE id = ?", id);
  } else {
    c.run("DELETE FROM draft WHERE id = ?", id);
  }
}

void Store::deleteDraft(std::int64_t id) {
  writer().write([&](sql::Connection& c) { deleteDraftIn(c, id); });
}

std::optional<LocalDraft> Store::localDraft(std::int64_t forMessageRowID) {
  return writer().read([&](sql::Connection& c) {
    std::optional<LocalDraft> found;
    bool first = true;
    c.each(std::string("SELECT ") + kDraftColumns +
               " FROM message m\n"
               "JOIN folder f ON f.id = m.folderId AND f.role = 'drafts'\n"
               "JOIN draft d ON d.accountId = m.accountId AND d.serverUID = m.uid AND d.deleted = 0\n"
               "WHERE m.id = ?",
           [&](const sql::Row& row) {
             if (first) found = draftFromRow(row);
             first = false;
           },
           forMessageRowID);
    return found;
  });
}

std::vector<LocalDraft> Store::dirtyDrafts(const std::string& accountID) {
  return writer().read([&](sql::Connection& c) {
    std::vector<LocalDraft> drafts;
    c.each(std::string("SELECT ") + kDraftColumns +
               " FROM draft d WHERE d.accountId = ? AND d.revision > d.uploadedRevision ORDER BY d.id",
           [&](const sql::Row& row) {
             if (auto draft = draftFromRow(row)) drafts.push_back(std::move(*draft));
           },
           accountID);
    return drafts;
  });
}

void Store::markDraftUploaded(std::int64_t id, std::optional<std::uint32_t> serverUID, std::int64_t revision,
                              std::optional<std::uint32_t> uidValidity) {
  writer().write([&](sql::Connection& c) {
    c.run("UPDATE draft SET serverUID = ?, uploadedRevision = ?, serverUIDValidity = ? WHERE id = ?", serverUID,
          revision, uidValidity, id);
  });
}

void Store::removeDraft(std::int64_t id) {
  writer().write([&](sql::Connection& c) { c.run("DELETE FROM draft WHERE id = ?", id); });
}

}  // namespace quillmere
