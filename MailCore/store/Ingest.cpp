#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Sender.h"
#include "model/JSON.h"
#include "model/PlainJSON.h"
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

// An address column's JSON, the usual plain ASCII kind without the library.
std::string addressColumn(const std::vector<Address>& addresses) {
  if (auto plain = plainAddressListJSON(addresses)) return std::move(*plain);
  return jsonColumn(addresses);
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
std::vector<std::string_view> lookupIDs(const IncomingHeader& header, std::string_view ownID) {
  std::vector<std::string_view> ids;
  ids.reserve(header.references.size() + 2);
  for (const auto& reference : header.references) {
    if (!reference.empty()) ids.push_back(reference);
  }
  if (header.inReplyTo && !header.inReplyTo->empty()) ids.push_back(*header.inReplyTo);
  ids.push_back(ownID);
  return ids;
}

// The conversation keys a batch has read from or written to the ref table,
// so a reply whose parent came earlier in the batch costs no look-up, and an
// id already in the table no insert that would be ignored. Holds only what
// the table holds, for the batch's one transaction.
using KnownKeys = std::unordered_map<std::string, std::string>;

// Inserts the message row and returns its row id; none when the folder
// already holds that UID (one of `storedUIDs`, which gains the new one).
std::optional<std::int64_t> insertHeader(Connection& c, const PreparedHeader& prepared, const std::string& accountID,
                                         std::int64_t folderID, std::unordered_set<std::uint32_t>& storedUIDs,
                                         KnownKeys& known) {
  const IncomingHeader& header = prepared.header;
  if (!storedUIDs.insert(header.uid).second) return std::nullopt;

  std::string ownID = header.messageID.empty()
                          ? "local-" + std::to_string(folderID) + "-" + std::to_string(header.uid)
                          : header.messageID;
  auto ids = lookupIDs(header, ownID);
  std::optional<std::string> threadKey;
  for (const auto& id : ids) {
    std::string key(id);
    if (auto found = known.find(key); found != known.end()) {
      threadKey = found->second;
      break;
    }
    threadKey = c.text("SELECT threadKey FROM ref WHERE accountId = ? AND refId = ?", accountID, id);
    if (threadKey) {
      known.emplace(std::move(key), *threadKey);
      break;
    }
  }
  if (!threadKey) threadKey = ownID;
  for (const auto& id : ids) {
    std::string key(id);
    if (known.count(key)) continue;
    c.run("INSERT OR IGNORE INTO ref (accountId, refId, threadKey) VALUES (?, ?, ?)", accountID, id, *threadKey);
    // An ignored insert leaves the id's older key, not known here.
    if (c.changes() > 0) known.emplace(std::move(key), *threadKey);
  }

  static const std::string noInReplyTo;
  c.run("INSERT INTO message (accountId, folderId, uid, messageId, inReplyTo, refs, threadKey, subject, fromName, fromEmail, "
        "toJSON, ccJSON, replyTo, date, seen, flagged, answered, draft, hasAttachment, size, attachmentsJSON, bodyParts, "
        "listUnsubscribe, automated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        accountID, folderID, header.uid, ownID, header.inReplyTo ? *header.inReplyTo : noInReplyTo, prepared.refs,
        *threadKey, header.subject, header.from.name, header.from.email, prepared.toJSON, prepared.ccJSON,
        header.replyTo, header.date.secondsSince1970, header.seen, header.flagged, header.answered, header.draft,
        prepared.hasAttachment, header.size, prepared.attachmentsJSON, header.bodyParts, header.listUnsubscribe,
        prepared.automated);
  return c.lastInsertRowID();
}

}  // namespace

PreparedHeader Store::prepareHeader(IncomingHeader header) {
  PreparedHeader prepared;
  prepared.refs = joined(header.references, " ");
  prepared.toJSON = addressColumn(header.to);
  prepared.ccJSON = addressColumn(header.cc);
  prepared.attachmentsJSON = jsonColumn(header.attachments);
  prepared.sender = header.from.name + " " + header.from.email;
  prepared.recipients = recipientsText(header);
  for (const auto& attachment : header.attachments) {
    prepared.hasAttachment = prepared.hasAttachment || !attachment.isInline;
  }
  prepared.automated = Sender::isAutomated(header.from.email, header.listUnsubscribe);
  prepared.header = std::move(header);
  return prepared;
}

int Store::insertHeaders(const std::vector<IncomingHeader>& headers, const std::string& accountID, std::int64_t folderID) {
  std::vector<PreparedHeader> prepared;
  prepared.reserve(headers.size());
  for (const auto& header : headers) prepared.push_back(prepareHeader(header));
  return insertPreparedHeaders(prepared, accountID, folderID);
}

int Store::insertPreparedHeaders(const std::vector<PreparedHeader>& headers, const std::string& accountID,
                                 std::int64_t folderID) {
  if (headers.empty()) return 0;
  return writer().write([&](Connection& c) {
    // The folder's UIDs in the batch's range, read at once rather than
    // asked for message by message.
    auto [lowest, highest] = std::minmax_element(
        headers.begin(), headers.end(),
        [](const PreparedHeader& a, const PreparedHeader& b) { return a.header.uid < b.header.uid; });
    std::unordered_set<std::uint32_t> storedUIDs;
    c.each("SELECT uid FROM message WHERE folderId = ? AND uid BETWEEN ? AND ?",
           [&](const Row& row) { storedUIDs.insert(static_cast<std::uint32_t>(row.int64(0))); }, folderID,
           lowest->header.uid, highest->header.uid);
    // The text index rows go in after every message row: a message insert
    // runs in a statement savepoint (a unique key, triggers), and each
    // savepoint makes the text index write out what it holds, which cost a
    // tiny index segment per message, later merged again.
    std::vector<std::pair<std::int64_t, const PreparedHeader*>> inserted;
    inserted.reserve(headers.size());
    KnownKeys known;
    for (const auto& header : headers) {
      if (auto rowID = insertHeader(c, header, accountID, folderID, storedUIDs, known)) {
        inserted.emplace_back(*rowID, &header);
      }
    }
    for (const auto& [rowID, header] : inserted) {
      c.run("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, '')", rowID,
            header->header.subject, header->sender, header->recipients);
    }
    return static_cast<int>(inserted.size());
  });
}

}  // namespace quillmere
