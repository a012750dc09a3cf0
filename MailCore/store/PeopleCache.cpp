/*
 * Tells which conversations come from people, using a kept answer where it still holds and one
 * database lookup for the rest. Triggers on the writer connection call an SQL function that
 * records the commit number of the last change to one conversation or to all, and reads compare
 * those numbers with the commits they saw. One lock guards this state but is released during the
 * lookup, so an older read may finish after a newer one and must not overwrite its answer.
 */
#include "store/PeopleCache.h"

#include <algorithm>
#include <vector>

#include "store/ChangeTriggers.h"
#include "store/ThreadStatements.h"

namespace quillmere {

namespace {

// The SQL function the triggers call: one conversation changed, or (no
// arguments) all of them.
constexpr const char* kChanged = "quillmere_people_changed";

// Temporary triggers live with the writer connection only; the file's
// schema does not change. Every column the people rule reads is listed.
constexpr const char* kTriggers =
    "CREATE TEMP TRIGGER people_message_insert AFTER INSERT ON main.message\n"
    "BEGIN SELECT quillmere_people_changed(NEW.accountId, NEW.threadKey); END;\n"
    "CREATE TEMP TRIGGER people_message_delete AFTER DELETE ON main.message\n"
    "BEGIN SELECT quillmere_people_changed(OLD.accountId, OLD.threadKey); END;\n"
    "CREATE TEMP TRIGGER people_message_update AFTER UPDATE OF accountId, threadKey, fromEmail, automated ON main.message\n"
    "BEGIN SELECT quillmere_people_changed(OLD.accountId, OLD.threadKey), quillmere_people_changed(NEW.accountId, NEW.threadKey); END;\n"
    "CREATE TEMP TRIGGER people_account_insert AFTER INSERT ON main.account BEGIN SELECT quillmere_people_changed(); END;\n"
    "CREATE TEMP TRIGGER people_account_delete AFTER DELETE ON main.account BEGIN SELECT quillmere_people_changed(); END;\n"
    "CREATE TEMP TRIGGER people_account_update AFTER UPDATE ON main.account BEGIN SELECT quillmere_people_changed(); END;\n";

}  // namespace

void Store::PeopleCache::attach(const std::shared_ptr<PeopleCache>& cache, sql::Database& database) {
  // Set before the triggers exist, because changed and changedAll read the commit count through
  // it.
  cache->database_ = &database;
  auto report = [](PeopleCache& self, int count, sqlite3_value** values) {
    if (count == 2) {
      self.changed(textArgument(values[0]), textArgument(values[1]));
    } else {
      self.changedAll();
    }
  };
  // 0 and 2 are the argument counts the triggers use. The unary plus turns the captureless lambda
  // into a plain function pointer.
  attachChangeTriggers<PeopleCache>(database, kChanged, {0, 2}, kTriggers, cache, +report);
}

// Called inside the write, before its commit: the number is the one the
// commit will have, and it is known before any read can see the commit.
void Store::PeopleCache::changed(const std::string& accountID, const std::string& threadKey) {
  const std::uint64_t number = database_->commitCount() + 1;
  std::lock_guard guard(lock_);
  // Clearing also drops the recorded change numbers, so this change then counts as one to every
  // conversation. Without that, a read from before a forgotten change could keep an outdated
  // answer that seems to hold.
  if (entries_.size() >= kMaxEntries) {
    entries_.clear();
    keepsAnswers_ = false;
    lastChangeOfAll_ = number;
    return;
  }
  // The kept answer stays but stops holding: seen at commit 7 with a last change of 8, it waits
  // for a read that saw 8.
  entries_[conversationID(accountID, threadKey)].lastChange = number;
}

void Store::PeopleCache::changedAll() {
  const std::uint64_t number = database_->commitCount() + 1;
  std::lock_guard guard(lock_);
  entries_.clear();
  keepsAnswers_ = false;
  // Needed even though the entries are gone: a read that began earlier may still keep its answer
  // afterwards, and this number stops that answer from holding.
  lastChangeOfAll_ = number;
}

std::set<std::string> Store::PeopleCache::peopleAmong(sql::Connection& c, const ThreadKeys& keys, std::uint64_t readCommits) {
  std::set<std::string> people;
  ThreadKeys unknown;
  {
    std::lock_guard guard(lock_);
    for (const auto& [accountID, threadKey] : keys) {
      std::string id = conversationID(accountID, threadKey);
      auto found = entries_.find(id);
      // With a last change of 5 and an answer seen at 6, a read at 7 may use it, as 5 is no higher
      // than 6. A read at 4 may not, since it can predate the change.
      const bool holds = found != entries_.end() && found->second.known &&
                         std::max(found->second.lastChange, lastChangeOfAll_) <= std::min(found->second.seenCommits, readCommits);
      if (!holds) {
        unknown.emplace_back(accountID, threadKey);
      } else if (found->second.fromPeople) {
        people.insert(std::move(id));
      }
    }
  }
  if (unknown.empty()) return people;
  // Runs without the lock, so the writer's triggers need not wait for the query.
  std::set<std::string> found = peopleThreadIDs(c, unknown);
  std::lock_guard guard(lock_);
  for (const auto& [accountID, threadKey] : unknown) {
    std::string id = conversationID(accountID, threadKey);
    // Running out of room only ends the keeping; the result already has its answers in found.
    if (!keepAnswer(id, found.count(id) > 0, readCommits)) break;
  }
  people.merge(found);
  return people;
}

bool Store::PeopleCache::keepsNoAnswer() {
  std::lock_guard guard(lock_);
  return !keepsAnswers_;
}

void Store::PeopleCache::keep(const UnreadConversations& unread, std::uint64_t readCommits) {
  std::lock_guard guard(lock_);
  for (const auto& [id, conversation] : unread) {
    if (conversation.newestInbox && !keepAnswer(id, conversation.fromPeople, readCommits)) break;
  }
}

bool Store::PeopleCache::keepAnswer(const std::string& id, bool fromPeople, std::uint64_t readCommits) {
  if (entries_.size() >= kMaxEntries && !entries_.count(id)) return false;  // kept answers are only a help
  Entry& entry = entries_[id];
  if (entry.known && entry.seenCommits > readCommits) return true;  // a newer read's answer
  entry.known = true;
  entry.fromPeople = fromPeople;
  entry.seenCommits = readCommits;
  keepsAnswers_ = true;
  return true;
}

}  // namespace quillmere
