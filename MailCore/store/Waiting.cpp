/*
 * Finds the conversations in which the user had the last word and returns their summaries.
 * waitingThreads first gathers candidates from sent folders and follow-ups, then asks for the
 * newest message of each and compares its sender with ownAddresses. What remains is sorted and cut
 * to the limit before summaries builds the rows, so the cut goes by the last message of any
 * counted folder, while the rows are built for the sent role.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/Unicode.h"
#include "store/Store.h"
#include "store/TextLists.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

constexpr double kSentLookBack = 2'592'000;  // 30 days
// Each candidate binds two values, so a statement carries at most 600; 700 candidates take three
// statements, of 300, 300 and 100.
constexpr size_t kCandidateBatch = 300;

struct WaitingEntry {
  std::string accountID;
  std::string threadKey;
  double latest;
};

}  // namespace

std::set<std::string> Store::ownAddresses(Connection& c) {
  std::set<std::string> own;
  c.each("SELECT address, aliases FROM account", [&](const Row& row) {
    // Addresses of every account are collected, even when the query names one, and lowercased here
    // because the sender is lowercased before the lookup.
    own.insert(Unicode::lowercased(row.text(0)));
    for (const auto& alias : splitDroppingEmpty(row.optionalText(1).value_or(""), '\n')) own.insert(Unicode::lowercased(alias));
  });
  return own;
}

// Conversations in which the user wrote last: candidates are the recent rows
// of the sent folders and every conversation with a follow-up; a candidate
// waits when its newest message outside trash, junk and drafts is the user's.
std::vector<ThreadSummary> Store::waitingThreads(Connection& c, const ThreadQuery& query, Date now) {
  const auto sentFolders = folderIDsWhere(c, "role = 'sent'", {}, query.accountID);

  const double since = now.secondsSince1970 - kSentLookBack;
  std::set<std::string> known;
  ThreadKeys candidates;
  auto consider = [&](std::string accountID, std::string threadKey) {
    // The set lets a conversation in only once, though several sent rows or a follow-up may name
    // it; candidates keep the order in which they were found.
    if (known.insert(conversationID(accountID, threadKey)).second) candidates.emplace_back(std::move(accountID), std::move(threadKey));
  };
  for (auto folderID : sentFolders) {
    c.each("SELECT accountId, threadKey FROM message INDEXED BY message_folder_date\n"
           "WHERE folderId = ? AND date >= ? ORDER BY date DESC LIMIT 2000",
           [&](const Row& row) { consider(row.text(0), row.text(1)); }, folderID, since);
  }
  // No date bound applies here, so a follow-up brings in conversations older than kSentLookBack.
  c.each("SELECT m.accountId, m.threadKey FROM followup u JOIN message m INDEXED BY message_mid\n"
         "  ON m.accountId = u.accountId AND m.messageId = u.messageId",
         [&](const Row& row) {
           std::string accountID = row.text(0);
           if (query.accountID && accountID != *query.accountID) return;
           consider(std::move(accountID), row.text(1));
         });
  if (candidates.empty()) return {};

  auto own = ownAddresses(c);
  std::vector<WaitingEntry> waiting;
  for (size_t start = 0; start < candidates.size(); start += kCandidateBatch) {
    size_t end = std::min(candidates.size(), start + kCandidateBatch);
    std::string sql =
        "SELECT m.accountId, m.threadKey, m.fromEmail, MAX(m.date) AS latest\n"
        "FROM message m INDEXED BY message_thread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
        "WHERE " + keyedClause(end - start) + "\n  AND f.role NOT IN ('trash', 'junk', 'drafts')\nGROUP BY m.accountId, m.threadKey";
    std::vector<Value> args;
    for (size_t i = start; i < end; ++i) {
      args.emplace_back(candidates[i].first);
      args.emplace_back(candidates[i].second);
    }
    // With a lone MAX in the query, SQLite takes the bare fromEmail from the row that holds the
    // maximum, so it is the sender of the newest message.
    c.eachWith(sql, args, [&](const Row& row) {
      if (own.count(Unicode::lowercased(row.text(2)))) waiting.push_back({row.text(0), row.text(1), row.real(3)});
    });
  }
  std::stable_sort(waiting.begin(), waiting.end(), [](const WaitingEntry& a, const WaitingEntry& b) { return a.latest > b.latest; });
  // Must come before the casts below: a negative limit turned into size_t would be huge and cut
  // nothing.
  if (query.limit <= 0) return {};
  if (waiting.size() > static_cast<size_t>(query.limit)) waiting.resize(static_cast<size_t>(query.limit));
  if (waiting.empty()) return {};

  ThreadQuery sent(ThreadQuery::Scope::role(FolderRole::sent), query.accountID, false, SearchQuery(), std::nullopt, query.limit);
  sent.starredOnly = query.starredOnly;
  sent.attachmentsOnly = query.attachmentsOnly;
  ThreadKeys keys;
  for (auto& entry : waiting) keys.emplace_back(std::move(entry.accountID), std::move(entry.threadKey));
  return summaries(c, sent, now, &keys);
}

}  // namespace quillmere
