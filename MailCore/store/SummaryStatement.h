#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/Date.h"
#include "store/ThreadQuery.h"
#include "store/sql/Value.h"

namespace quillmere {

// The summary statements of a conversation list (store-internal): one row
// per conversation, newest first, with the query's filters.

struct SummaryStatement {
  std::string sql;
  std::vector<sql::Value> args;
};

using ConversationKeys = std::vector<std::pair<std::string, std::string>>;  // (accountId, threadKey)

enum class ClauseForm {
  // Filters over conversations as sets, right when SQLite walks many rows.
  asWritten,
  // The same filters as per-conversation lookups, for a statement over a
  // few listed conversations: a set built for every call (the people set,
  // every unread conversation, every message matching a common word) costs
  // more than the whole keyed read.
  perConversation,
};

// Row conditions over `m` and their arguments.
struct RowFilter {
  std::vector<std::string> clauses;
  std::vector<sql::Value> args;
};

// The search's conditions on single rows (attachment, unread, starred,
// dates, account name) and the query's account; not its folder role, its
// full-text match or anything over whole conversations.
RowFilter searchRowFilter(const ThreadQuery& query);

// The full summary statement: subject, snippet, sender and recipients of
// the newest listed row, the conversation's message count and the unread,
// starred and attachment tallies. Over `keys` when not null (never empty).
// `matchedRows`, when not null, are the keyed conversations' rows that the
// search's full-text expression matches, and stand in for it.
SummaryStatement summaryStatement(const ThreadQuery& query, Date now, const ConversationKeys* keys, ClauseForm form,
                                  const std::vector<std::int64_t>* matchedRows = nullptr);

// The conversations the full statement without keys lists, in its order and
// with its limit, read without the wide columns: grouping a large match
// with subjects, snippets and recipients is what makes it slow.
SummaryStatement conversationPickStatement(const ThreadQuery& query, Date now);

}  // namespace quillmere
