#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Sender.h"
#include "model/JSON.h"
#include "store/Store.h"
#include "store/TextLists.h"

namespace quillmere {

using sql::Connection;
using sql::Row;

namespace {

// A JSON column's text; "[]" should the value not encode.
template <class T>
std::string jsonColumn(const std::vector<T>& values) {
  try {
    return encodeJSON(values);
  } catch (const std::exception&) {
    return "[]";
  }
}

std::string recipientsText(const IncomingHeader& header) {
  std::string text;
  auto add = [&](const Address& address) {
    if (!text.empty()) text += ' ';
    text += address.name + " " + address.email;
  };
  for (const auto& address : header.to) add(address);
  for (const auto& address : header.cc) add(address);
  return text;
}

// Ids are looked up in this order: References first to last, then
// In-Reply-To, then the message's own id. Empty ids are left out: one
// would join every message that carries an empty id into one conversation.
std::vector<std::string> lookupIDs(const IncomingHeader& header, const std::string& ownID) {
  std::vector<std::string> ids;
  ids.reserve(header.references.size() + 2);
  for (const auto& reference : header.references) {
    if (!reference.empty()) ids.push_back(reference);
  }
  if (header.inReplyTo && !header.inReplyTo->empty()) ids.push_back(*header.inReplyTo);
  ids.push_back(ownID);
  return ids;
}

// Inserts the message row and returns its row id; none when the folder
// already holds that UID (one of `storedUIDs`, which gains the new one).
std::optional<std::int64_t> insertHeader(Connection& c, const IncomingHeader& header, const std::string& accountID,
                                         std::int64_t folderID, std::unordered_set<std::uint32_t>& storedUIDs) {
  if (!storedUIDs.insert(header.uid).second) return std::nullopt;

  std::string ownID = header.messageID.empty()
                          ? "local-" + std::to_string(folderID) + "-" + std::to_string(header.uid)
                          : header.messageID;
  auto ids = lookupIDs(header, ownID);
  std::optional<std::string> threadKey;
  for (const auto& id : ids) {
    threadKey = c.text("SELECT threadKey FROM ref WHERE accountId = ? AND refId = ?", accountID, id);
    if (threadKey) break;
  }
  if (!threadKey) threadKey = ownID;
  for (const auto& id : ids) {
    c.run("INSERT OR IGNORE INTO ref (accountId, refId, threadKey) VALUES (?, ?, ?)", accountID, id, *threadKey);
  }

  bool hasAttachment = false;
  for (const auto& attachment : header.attachments) hasAttachment = hasAttachment || !attachment.isInline;
  bool automated = Sender::isAutomated(header.from.email, header.listUnsubscribe);
  c.run("INSERT INTO message (accountId, folderId, uid, messageId, inReplyTo, refs, threadKey, subject, fromName, fromEmail, "
        "toJSON, ccJSON, replyTo, date, seen, flagged, answered, draft, hasAttachment, size, attachmentsJSON, bodyParts, "
        "listUnsubscribe, automated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        accountID, folderID, header.uid, ownID, header.inReplyTo.value_or(""), joined(header.references, " "), *threadKey,
        header.subject, header.from.name, header.from.email, jsonColumn(header.to), jsonColumn(header.cc), header.replyTo,
        header.date.secondsSince1970, header.seen, header.flagged, header.answered, header.draft, hasAttachment,
        header.size, jsonColumn(header.attachments), header.bodyParts, header.listUnsubscribe, automated);
  return c.lastInsertRowID();
}

}  // namespace

int Store::insertHeaders(const std::vector<IncomingHeader>& headers, const std::string& accountID, std::int64_t folderID) {
  if (headers.empty()) return 0;
  return writer().write([&](Connection& c) {
    // The folder's UIDs in the batch's range, read at once rather than
    // asked for message by message.
    auto [lowest, highest] = std::minmax_element(headers.begin(), headers.end(),
                                                 [](const IncomingHeader& a, const IncomingHeader& b) { return a.uid < b.uid; });
    std::unordered_set<std::uint32_t> storedUIDs;
    c.each("SELECT uid FROM message WHERE folderId = ? AND uid BETWEEN ? AND ?",
           [&](const Row& row) { storedUIDs.insert(static_cast<std::uint32_t>(row.int64(0))); }, folderID, lowest->uid,
           highest->uid);
    // The text index rows go in after every message row: a message insert
    // runs in a statement savepoint (a unique key, triggers), and each
    // savepoint makes the text index write out what it holds, which cost a
    // tiny index segment per message, later merged again.
    std::vector<std::pair<std::int64_t, const IncomingHeader*>> inserted;
    inserted.reserve(headers.size());
    for (const auto& header : headers) {
      if (auto rowID = insertHeader(c, header, accountID, folderID, storedUIDs)) inserted.emplace_back(*rowID, &header);
    }
    for (const auto& [rowID, header] : inserted) {
      c.run("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, '')", rowID,
            header->subject, header->from.name + " " + header->from.email, recipientsText(*header));
    }
    return static_cast<int>(inserted.size());
  });
}

}  // namespace quillmere
