#include <map>
#include <string>
#include <vector>

#include "model/JSON.h"
#include "store/BodyState.h"
#include "store/Store.h"
#include "store/TextLists.h"

namespace quillmere {

using sql::Connection;
using sql::Row;

namespace {

// A JSON list column; the empty list when it does not decode.
template <class T>
std::vector<T> decodedList(const std::string& text) {
  try {
    return decodeJSON<std::vector<T>>(text);
  } catch (const std::exception&) {
    return {};
  }
}

// Columns by name: the statement reads m.*, whose order is the table's.
struct MessageColumns {
  int id = -1, messageId = -1, refs = -1, subject = -1, fromName = -1, fromEmail = -1, toJSON = -1, ccJSON = -1, replyTo = -1,
      date = -1, seen = -1, flagged = -1, bodyState = -1, attachmentsJSON = -1, listUnsubscribe = -1, role = -1,
      bodyText = -1, bodyHTML = -1;

  explicit MessageColumns(const Row& row) {
    const std::pair<const char*, int*> names[] = {
        {"id", &id},           {"messageId", &messageId}, {"refs", &refs},         {"subject", &subject},
        {"fromName", &fromName}, {"fromEmail", &fromEmail}, {"toJSON", &toJSON},   {"ccJSON", &ccJSON},
        {"replyTo", &replyTo}, {"date", &date},           {"seen", &seen},         {"flagged", &flagged},
        {"bodyState", &bodyState}, {"attachmentsJSON", &attachmentsJSON}, {"listUnsubscribe", &listUnsubscribe},
        {"role", &role},       {"bodyText", &bodyText},   {"bodyHTML", &bodyHTML}};
    for (int i = 0; i < row.columnCount(); ++i) {
      std::string name = row.columnName(i);
      for (const auto& [wanted, slot] : names) {
        if (name == wanted && *slot < 0) *slot = i;
      }
    }
  }
};

}  // namespace

std::vector<MessageDetail> Store::messages(Connection& c, const std::string& accountID, const std::string& threadKey,
                                           bool includeDeleted) {
  std::map<std::string, MessageDetail> chosen;
  std::vector<std::string> order;
  std::optional<MessageColumns> columns;
  c.each("SELECT m.*, f.role AS role, b.text AS bodyText, b.html AS bodyHTML\n"
         "FROM message m INDEXED BY message_thread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
         "LEFT JOIN body b ON b.messageId = m.id\n"
         "WHERE m.accountId = ? AND m.threadKey = ? ORDER BY m.date ASC, m.id ASC",
         [&](const Row& row) {
           if (!columns) columns.emplace(row);
           const MessageColumns& k = *columns;
           FolderRole role = folderRole(row.text(k.role)).value_or(FolderRole::other);
           if (!includeDeleted && (role == FolderRole::trash || role == FolderRole::junk)) return;
           MessageDetail detail;
           detail.id = row.int64(k.id);
           detail.accountID = accountID;
           detail.folderRole = role;
           detail.messageID = row.text(k.messageId);
           detail.references = splitDroppingEmpty(row.text(k.refs), ' ');
           detail.subject = row.text(k.subject);
           detail.from = Address{row.text(k.fromName), row.text(k.fromEmail)};
           detail.to = decodedList<Address>(row.text(k.toJSON));
           detail.cc = decodedList<Address>(row.text(k.ccJSON));
           detail.replyTo = row.text(k.replyTo);
           detail.date = Date::fromUnix(row.real(k.date));
           detail.isUnread = row.int64(k.seen) == 0;
           detail.isStarred = row.int64(k.flagged) != 0;
           detail.isBodyLoaded = row.int64(k.bodyState) != BodyState::notFetched;
           detail.text = row.optionalText(k.bodyText).value_or("");
           detail.html = row.optionalText(k.bodyHTML).value_or("");
           detail.attachments = decodedList<AttachmentInfo>(row.text(k.attachmentsJSON));
           detail.listUnsubscribe = row.text(k.listUnsubscribe);

           auto found = chosen.find(detail.messageID);
           if (found == chosen.end()) {
             order.push_back(detail.messageID);
             chosen.emplace(detail.messageID, std::move(detail));
             return;
           }
           const MessageDetail& current = found->second;
           bool better = detail.isBodyLoaded != current.isBodyLoaded
                             ? detail.isBodyLoaded
                             : current.folderRole == FolderRole::archive && detail.folderRole != FolderRole::archive;
           if (better) found->second = std::move(detail);
         },
         accountID, threadKey);
  std::vector<MessageDetail> result;
  result.reserve(order.size());
  for (const auto& id : order) result.push_back(std::move(chosen.at(id)));
  return result;
}

std::vector<MessageDetail> Store::messages(const std::string& accountID, const std::string& threadKey, bool includeDeleted) {
  return writer().read([&](Connection& c) { return messages(c, accountID, threadKey, includeDeleted); });
}

}  // namespace quillmere
