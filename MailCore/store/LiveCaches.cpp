#include "store/LiveCaches.h"

#include <algorithm>
#include <tuple>

#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;

namespace {

// More changed conversations than these are read again whole.
constexpr size_t kMostUnreadChanges = 2'000;
constexpr size_t kMostSummaryChanges = 1'000;
// Kept summaries per kind of list, and kinds of lists, before forgetting.
constexpr size_t kMostSummaries = 5'000;
constexpr size_t kMostListKinds = 8;

// The lists whose summaries depend on their conversation's rows alone (and
// the folders and accounts): not searches, and not the archive, which leaves
// out rows kept elsewhere under the same Message-ID.
bool keepsSummaries(const ThreadQuery& query) {
  if (!query.search.isEmpty()) return false;
  if (query.scope.kind == ThreadQuery::Scope::Kind::folder) return true;
  return query.scope.kind == ThreadQuery::Scope::Kind::role && query.scope.folderRole != FolderRole::archive;
}

// Everything the summary statement depends on except the conversations and
// the limit.
std::string listKind(const ThreadQuery& query) {
  std::string kind = query.scope.kind == ThreadQuery::Scope::Kind::folder
                         ? "folder " + std::to_string(query.scope.folderID)
                         : "role " + std::string(rawValue(query.scope.folderRole));
  kind += query.accountID ? " account " + *query.accountID : " all";
  if (query.category) kind += " category " + std::string(rawValue(*query.category));
  if (query.unreadOnly) kind += " unread";
  if (query.starredOnly) kind += " starred";
  if (query.attachmentsOnly) kind += " attachments";
  return kind;
}

// Drops the least recently used of `kept` beyond the most it keeps.
template <class Kept>
void forgetOldest(std::map<std::string, Kept>& kept) {
  if (kept.size() <= kMostListKinds) return;
  kept.erase(std::min_element(kept.begin(), kept.end(),
                              [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; }));
}

bool isListedBefore(const ThreadSummary& a, const ThreadSummary& b) {
  // The summary statement's order: newest first, then account and conversation.
  if (a.date.secondsSince1970 != b.date.secondsSince1970) return a.date.secondsSince1970 > b.date.secondsSince1970;
  return std::tie(a.accountID, a.threadKey) < std::tie(b.accountID, b.threadKey);
}

}  // namespace

bool Store::LiveCaches::TimeSpan::extendTo(Connection& c, Date now) {
  const double moment = now.secondsSince1970;
  const double low = from ? std::min(*from, moment) : moment;
  const double high = to ? std::max(*to, moment) : moment;
  // Asked even when the span does not grow: a row changed since may end its
  // snooze inside it. Its conversation is read again anyway, at `now`; the
  // span must still hold for it at any other moment it is used at.
  const bool snoozeEnds = c.int64("SELECT 1 FROM message INDEXED BY message_snoozed WHERE snoozedUntil > ? AND snoozedUntil <= ? LIMIT 1",
                                  low, high)
                              .has_value();
  if (snoozeEnds || !from) {
    from = to = moment;
    return false;
  }
  from = low;
  to = high;
  return true;
}

std::shared_ptr<Store::LiveCaches> Store::LiveCaches::attach(sql::Database& database) {
  auto caches = std::make_shared<LiveCaches>();
  caches->people_ = std::make_shared<PeopleCache>();
  PeopleCache::attach(caches->people_, database);
  caches->changes_ = std::make_shared<ConversationChanges>();
  ConversationChanges::attach(caches->changes_, database);
  return caches;
}

const std::set<std::string>& Store::LiveCaches::tables() {
  static const std::set<std::string> kTables{"message", "folder", "account"};
  return kTables;
}

void Store::LiveCaches::readUnread(Connection& c, Date now, const ThreadKeys* keys, std::uint64_t readCommits,
                                   UnreadConversations& into) {
  // A start reads every unread conversation with no answer kept: the rule
  // in the walk is one index look-up each, where thousands of keys handed
  // back to SQLite made half the CPU of a start's first snapshot.
  if (!keys && people_->keepsNoAnswer()) {
    readUnreadConversations(c, now, nullptr, into, UnreadPeople::read);
    people_->keep(into, readCommits);
    return;
  }
  readUnreadConversations(c, now, keys, into);
  const ThreadKeys inbox = unreadInboxKeys(into);
  if (inbox.empty()) return;
  for (const auto& id : people_->peopleAmong(c, inbox, readCommits)) into.at(id).fromPeople = true;
}

MailboxCounts Store::LiveCaches::counts(Connection& c, const std::optional<std::string>& accountID, Date now,
                                        std::uint64_t readCommits, NewestUnread& newest,
                                        std::set<std::string>& newestFromPeople) {
  MailboxCounts counts;
  {
    std::lock_guard guard(unread_.lock);
    // The span's statement comes first: the changes asked for next then
    // include every one this read sees.
    if (!unread_.span.extendTo(c, now)) unread_.conversations.reset();
    auto changed = changes_->since(std::min(unread_.seenCommits, readCommits), kMostUnreadChanges);
    if (unread_.conversations && !changed.all) {
      UnreadConversations fresh;
      readUnread(c, now, &changed.keys, readCommits, fresh);
      for (const auto& [accountID, threadKey] : changed.keys) unread_.conversations->erase(conversationID(accountID, threadKey));
      unread_.conversations->merge(fresh);
    } else {
      unread_.conversations.reset();
      UnreadConversations all;
      readUnread(c, now, nullptr, readCommits, all);
      unread_.conversations = std::move(all);
    }
    // Every kept conversation now holds for this read.
    unread_.seenCommits = readCommits;
    countUnread(*unread_.conversations, accountID, counts, newest.limit, &newest.keys);
    for (const auto& [accountID, threadKey] : newest.keys) {
      std::string id = conversationID(accountID, threadKey);
      if (unread_.conversations->at(id).fromPeople) newestFromPeople.insert(std::move(id));
    }
  }
  countRows(c, accountID, now, counts);
  return counts;
}

std::vector<ThreadSummary> Store::LiveCaches::summaries(Connection& c, const ThreadQuery& query, Date now,
                                                        const ThreadKeys& keys, std::uint64_t readCommits) {
  // No keys is no list: a keyed statement over none is not even valid SQL,
  // and its error would end the observation of an empty Archive.
  if (keys.empty()) return {};
  if (!keepsSummaries(query)) return Store::summaries(c, query, now, &keys);
  std::lock_guard guard(summariesLock_);
  KeptSummaries& kept = summaries_[listKind(query)];
  kept.lastUse = ++uses_;
  forgetOldest(summaries_);
  if (!kept.span.extendTo(c, now)) kept.byConversation.clear();
  auto changed = changes_->since(std::min(kept.seenCommits, readCommits), kMostSummaryChanges);
  if (changed.all || kept.byConversation.size() > kMostSummaries) {
    kept.byConversation.clear();
  } else {
    for (const auto& [accountID, threadKey] : changed.keys) kept.byConversation.erase(conversationID(accountID, threadKey));
  }
  // What is kept now holds for this read, and what is read next is of it.
  kept.seenCommits = readCommits;

  ThreadKeys unknown;
  for (const auto& [accountID, threadKey] : keys) {
    if (!kept.byConversation.count(conversationID(accountID, threadKey))) unknown.emplace_back(accountID, threadKey);
  }
  if (!unknown.empty()) {
    ThreadQuery each = query;
    each.limit = static_cast<int>(unknown.size());
    auto read = Store::summaries(c, each, now, &unknown);
    for (const auto& [accountID, threadKey] : unknown) kept.byConversation[conversationID(accountID, threadKey)].reset();
    for (auto& summary : read) kept.byConversation[summary.id()] = std::move(summary);
  }

  std::vector<ThreadSummary> listed;
  for (const auto& [accountID, threadKey] : keys) {
    if (const auto& summary = kept.byConversation.at(conversationID(accountID, threadKey))) listed.push_back(*summary);
  }
  std::sort(listed.begin(), listed.end(), isListedBefore);
  if (listed.size() > static_cast<size_t>(std::max(query.limit, 0))) listed.resize(static_cast<size_t>(std::max(query.limit, 0)));
  return listed;
}

std::vector<ThreadSummary> Store::LiveCaches::threads(Connection& c, const ThreadQuery& query, Date now, std::uint64_t readCommits) {
  const bool walks = query.search.isEmpty() && !query.starredOnly && !query.attachmentsOnly &&
                     (query.scope.kind == ThreadQuery::Scope::Kind::role || query.scope.kind == ThreadQuery::Scope::Kind::folder);
  if (!walks) return Store::threads(c, query, now);
  ThreadQuery keyed = query;
  keyed.category.reset();  // the walk applied the people filter already
  return summaries(c, keyed, now, pick(c, query, now, readCommits), readCommits);
}

ConversationKeys Store::LiveCaches::pick(Connection& c, const ThreadQuery& query, Date now, std::uint64_t readCommits) {
  // The unread filter's pick changes with every read or unread mark.
  if (query.unreadOnly) return pickFolderConversations(c, query, now);
  std::lock_guard guard(picksLock_);
  KeptPick& kept = picks_[listKind(query) + " limit " + std::to_string(query.limit)];
  kept.lastUse = ++pickUses_;
  forgetOldest(picks_);
  // The span's statement comes first: the changes asked for next then
  // include every one this read sees.
  const bool holds = kept.span.extendTo(c, now) && kept.keys &&
                     !changes_->reorderedSince(std::min(kept.seenCommits, readCommits));
  if (!holds) {
    kept.keys.reset();
    kept.keys = pickFolderConversations(c, query, now);
  }
  kept.seenCommits = readCommits;
  return *kept.keys;
}

}  // namespace quillmere
