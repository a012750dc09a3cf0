#pragma once

#include <string>

namespace quillmere {

// Statement pieces shared by the conversation lists (store-internal).

// Leaves out an archive row when the account holds another row with the
// same Message-ID whose effective folder is inbox, sent, drafts, trash or
// junk (all-mail servers keep a copy of everything under Archive).
extern const char* const kArchiveDuplicateClause;

// Every people conversation of every account: a message not automated and
// not sent from an account address, in any folder.
extern const char* const kPeopleSetStatement;

// accountId + "|" + threadKey, as ThreadSummary::id().
std::string conversationID(const std::string& accountID, const std::string& threadKey);

// "(m.accountId, m.threadKey) IN (VALUES (?, ?), ...)" for `count` keys.
std::string keyedClause(size_t count);

}  // namespace quillmere
