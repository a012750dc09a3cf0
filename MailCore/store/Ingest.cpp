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
#include "store/MovedCopies.h"
#include "store/MultiRowStatement.h"
#include "store/Store.h"
#include "store/TextIndex.h"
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

// The text index's recipients: "name address" of every To and then every
// Cc address, joined by spaces.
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

// A message row ready to insert: its own id and conversation key.
struct NewRow {
  const PreparedHeader* prepared;
  std::string messageID;
  std::string threadKey;
};

// The message's own id and conversation key, with its ids added to the ref
// table; none when the folder already holds that UID (one of `storedUIDs`,
// which gains the new one).
std::optional<NewRow> threadedRow(Connection& c, const PreparedHeader& prepared, const std::string& accountID,
                                  std::int64_t folderID, std::unordered_set<std::uint32_t>& storedUIDs,
                                  KnownKeys& known) {
  const IncomingHeader& header = prepared.header;
  if (!storedUIDs.insert(header.uid).second) return std::nullopt;

  std::string ownID = header.messageID.empty()
                          ? std::string(kLocalMessageIDPrefix) + std::to_string(folderID) + "-" +
                                std::to_string(header.uid)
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
  return NewRow{&prepared, std::move(ownID), std::move(*threadKey)};
}

// Inserts the rows' message rows; their row ids, in the rows' order.
std::vector<std::int64_t> insertMessageRows(Connection& c, const std::vector<NewRow>& rows, const std::string& accountID,
                                            std::int64_t folderID) {
  constexpr int kColumns = 25;
  static const MultiRowStatement kInsert(
      "INSERT INTO message (accountId, folderId, uid, messageId, inReplyTo, refs, threadKey, subject, fromName, "
      "fromEmail, toJSON, ccJSON, replyTo, date, seen, flagged, answered, draft, hasAttachment, size, "
      "attachmentsJSON, bodyParts, listUnsubscribe, automated, recipients) VALUES ",
      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", " RETURNING uid, id");
  static const std::string noInReplyTo;
  std::unordered_map<std::uint32_t, std::int64_t> rowIDs;
  for (size_t first = 0; first < rows.size();) {
    size_t count = MultiRowStatement::nextChunk(rows.size() - first);
    const auto& sql = kInsert.forRows(count);
    c.eachBoundBy(
        sql,
        [&](sqlite3_stmt* statement) {
          for (size_t i = 0; i < count; ++i) {
            const NewRow& row = rows[first + i];
            const PreparedHeader& prepared = *row.prepared;
            const IncomingHeader& header = prepared.header;
            int at = static_cast<int>(i) * kColumns + 1;
            auto put = [&](const auto& value) { c.check(sql::bind(statement, at++, value)); };
            put(accountID), put(folderID), put(header.uid), put(row.messageID);
            put(header.inReplyTo ? *header.inReplyTo : noInReplyTo), put(prepared.refs), put(row.threadKey);
            put(header.subject), put(header.from.name), put(header.from.email), put(prepared.toJSON);
            put(prepared.ccJSON), put(header.replyTo), put(header.date.secondsSince1970), put(header.seen);
            put(header.flagged), put(header.answered), put(header.draft), put(prepared.hasAttachment);
            put(header.size), put(prepared.attachmentsJSON), put(header.bodyParts), put(header.listUnsubscribe);
            put(prepared.automated), put(prepared.recipients);
          }
        },
        [&](const Row& row) { rowIDs.emplace(static_cast<std::uint32_t>(row.int64(0)), row.int64(1)); });
    first += count;
  }
  // The rows come back in no promised order; a batch's UIDs are distinct.
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const auto& row : rows) ids.push_back(rowIDs.at(row.prepared->header.uid));
  return ids;
}

// The rows' text index rows, one statement each: a statement of several
// rows runs in a savepoint, which makes the text index write out what it
// holds. The columns are what the index's view gives a new row, so what a
// later removal reads: its subject, sender and recipients as written, and no
// body yet (reading them back through the view cost the writer a query per
// row).
void insertTextRows(Connection& c, const std::vector<NewRow>& rows, const std::vector<std::int64_t>& rowIDs) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const PreparedHeader& prepared = *rows[i].prepared;
    TextIndex::add(c, rowIDs[i], {prepared.header.subject, prepared.sender, prepared.recipients, ""});
  }
}

}  // namespace

PreparedHeader Store::prepareHeader(IncomingHeader header) {
  PreparedHeader prepared;
  prepared.refs = joined(header.references, " ");
  prepared.toJSON = addressColumn(header.to);
  prepared.ccJSON = addressColumn(header.cc);
  // Most mail has no attachment; its empty list needs no JSON tree.
  prepared.attachmentsJSON = header.attachments.empty() ? "[]" : jsonColumn(header.attachments);
  for (const auto& attachment : header.attachments) {
    prepared.hasAttachment = prepared.hasAttachment || !attachment.isInline;
  }
  prepared.automated = Sender::isAutomated(header.from.email, header.listUnsubscribe);
  prepared.sender = header.from.name + " " + header.from.email;
  prepared.recipients = recipientsText(header);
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
    std::vector<NewRow> rows;
    rows.reserve(headers.size());
    KnownKeys known;
    for (const auto& header : headers) {
      if (auto row = threadedRow(c, header, accountID, folderID, storedUIDs, known)) rows.push_back(std::move(*row));
    }
    // The text index rows go in after every message row: a message insert
    // runs in a statement savepoint (a unique key, triggers), and each
    // savepoint makes the text index write out what it holds, which cost a
    // tiny index segment per statement, later merged again.
    auto rowIDs = insertMessageRows(c, rows, accountID, folderID);
    insertTextRows(c, rows, rowIDs);
    if (!rows.empty()) quillmere::joinMovedCopies(c, folderID);
    return static_cast<int>(rows.size());
  });
}

}  // namespace quillmere
