#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ThreadSummary.h"
#include "store/SummaryStatement.h"
#include "store/sql/Connection.h"

namespace quillmere {

// Statement pieces shared by the conversation lists (store-internal).

// Leaves out an archive row when the account holds another row with the
// same Message-ID whose effective folder is inbox, sent, drafts, trash or
// junk (all-mail servers keep a copy of everything under Archive).
extern const char* const kArchiveDuplicateClause;

// Every people conversation of every account: a message not automated and
// not sent from an account address, in any folder.
extern const char* const kPeopleSetStatement;

// Whether conversations are people conversations (those of
// kPeopleSetStatement), asked one at a time inside the caller's read. While
// few are asked each is one lookup in the sender index; after kLookups the
// whole set is read once, which then costs less than looking up the rest.
class PeopleConversations {
 public:
  static constexpr int kLookups = 2000;

  explicit PeopleConversations(sql::Connection& c) : c_(c) {}
  bool contains(const std::string& accountID, const std::string& threadKey, const std::string& conversationID);

 private:
  sql::Connection& c_;
  int lookups_ = 0;
  std::optional<std::set<std::string>> all_;
};

struct NewestRowWalk;

// Which conversations a walk of an unread-only list may take: those with an
// unseen row in the walked folders that passes the walk's condition, asked
// one at a time inside the caller's read. The newest mail is mostly where
// the unread is, so such a list usually asks about a few dozen: each is one
// lookup in the unseen-row index, where reading every unread conversation
// first costs milliseconds on a large mailbox. After kLookups the whole set
// is read once, which also gives the walk the number it can find
// (`reachable`), so a mailbox with little unread mail is not walked to its
// end. The walk must outlive this.
class UnreadConversationFilter {
 public:
  static constexpr int kLookups = 256;

  UnreadConversationFilter(sql::Connection& c, const NewestRowWalk& walk) : c_(c), walk_(walk) {}
  bool contains(const std::string& accountID, const std::string& threadKey, const std::string& conversationID);
  // The most a size_t holds until the whole set is read.
  size_t reachable() const;

 private:
  std::string listedClause() const;

  sql::Connection& c_;
  const NewestRowWalk& walk_;
  int lookups_ = 0;
  std::optional<std::set<std::string>> all_;
};

// The rows of a summary statement as summaries.
std::vector<ThreadSummary> summaryRows(sql::Connection& c, const SummaryStatement& statement);

// accountId + "|" + threadKey, as ThreadSummary::id().
std::string conversationID(const std::string& accountID, const std::string& threadKey);

// The conversations named by `count` (accountId, threadKey) arguments:
// "(m.accountId, m.threadKey) IN (SELECT column1, column2 FROM (VALUES (?, ?),
// ...))". The same rows as the plain "IN (VALUES ...)" form, which SQLite
// runs as a scan of the whole index; tests compare the two.
std::string keyedClause(size_t count);

// The ids of the folders whose row passes `condition`, of one account when
// one is named.
std::vector<std::int64_t> folderIDsWhere(sql::Connection& c, const std::string& condition, std::vector<sql::Value> args,
                                         const std::optional<std::string>& accountID);
std::string keyedClauseAsWritten(size_t count);

// The conversations a role or folder list shows, newest first, from a walk of
// the folders' newest rows with the list's filters; not for the starred or
// attachment filters, which need every row of a conversation.
ConversationKeys pickFolderConversations(sql::Connection& c, const ThreadQuery& query, Date now);

}  // namespace quillmere
