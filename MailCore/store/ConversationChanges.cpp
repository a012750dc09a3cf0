#include "store/ConversationChanges.h"

#include <set>
#include <utility>

#include "store/ChangeTriggers.h"

namespace quillmere {

namespace {

// The SQL function the triggers call: one conversation changed (and whether
// the change can reorder lists), or (no arguments) all of them.
constexpr const char* kChanged = "quillmere_conversation_changed";

// Temporary triggers live with the writer connection only; the file's schema
// does not change. The columns are every one a live snapshot's list, counts
// and people rule read: a column added to those reads belongs here too. The
// first update trigger lists the columns that decide which conversations a
// list of a folder or role shows and in which order (the list's unread
// filter aside); the second those that change only what is shown of them.
constexpr const char* kTriggers =
    "CREATE TEMP TRIGGER conversation_message_insert AFTER INSERT ON main.message\n"
    "BEGIN SELECT quillmere_conversation_changed(NEW.accountId, NEW.threadKey, 1); END;\n"
    "CREATE TEMP TRIGGER conversation_message_delete AFTER DELETE ON main.message\n"
    "BEGIN SELECT quillmere_conversation_changed(OLD.accountId, OLD.threadKey, 1); END;\n"
    "CREATE TEMP TRIGGER conversation_message_reorder AFTER UPDATE OF accountId, folderId, pendingFolderId, messageId,\n"
    "  threadKey, date, snoozedUntil, fromEmail, automated ON main.message\n"
    "BEGIN SELECT quillmere_conversation_changed(OLD.accountId, OLD.threadKey, 1),\n"
    "             quillmere_conversation_changed(NEW.accountId, NEW.threadKey, 1); END;\n"
    "CREATE TEMP TRIGGER conversation_message_update AFTER UPDATE OF subject, fromName, toJSON, snippet, seen, flagged,\n"
    "  hasAttachment ON main.message\n"
    "BEGIN SELECT quillmere_conversation_changed(NEW.accountId, NEW.threadKey, 0); END;\n"
    "CREATE TEMP TRIGGER conversation_folder_insert AFTER INSERT ON main.folder BEGIN SELECT quillmere_conversation_changed(); END;\n"
    "CREATE TEMP TRIGGER conversation_folder_delete AFTER DELETE ON main.folder BEGIN SELECT quillmere_conversation_changed(); END;\n"
    "CREATE TEMP TRIGGER conversation_folder_update AFTER UPDATE OF id, accountId, role ON main.folder\n"
    "BEGIN SELECT quillmere_conversation_changed(); END;\n"
    "CREATE TEMP TRIGGER conversation_account_insert AFTER INSERT ON main.account BEGIN SELECT quillmere_conversation_changed(); END;\n"
    "CREATE TEMP TRIGGER conversation_account_delete AFTER DELETE ON main.account BEGIN SELECT quillmere_conversation_changed(); END;\n"
    "CREATE TEMP TRIGGER conversation_account_update AFTER UPDATE ON main.account BEGIN SELECT quillmere_conversation_changed(); END;\n";

}  // namespace

void ConversationChanges::attach(const std::shared_ptr<ConversationChanges>& changes, sql::Database& database) {
  changes->database_ = &database;
  auto report = [](ConversationChanges& self, int count, sqlite3_value** values) {
    if (count == 3) {
      self.changed(textArgument(values[0]), textArgument(values[1]), sqlite3_value_int(values[2]) != 0);
    } else {
      self.changedAll();
    }
  };
  attachChangeTriggers<ConversationChanges>(database, kChanged, {0, 3}, kTriggers, changes, +report);
}

// Called inside the write, before its commit.
void ConversationChanges::changed(std::string accountID, std::string threadKey, bool reorders) {
  const std::uint64_t number = database_->commitCount() + 1;
  std::lock_guard guard(lock_);
  if (reorders) lastReorder_ = number;
  // An update reports the same conversation twice, and a write of many rows
  // of one conversation as often: one entry is enough.
  if (!changes_.empty() && changes_.back().number == number && changes_.back().accountID == accountID &&
      changes_.back().threadKey == threadKey) {
    return;
  }
  changes_.push_back({number, std::move(accountID), std::move(threadKey)});
  while (changes_.size() > kMaxChanges) {
    forgottenUpTo_ = changes_.front().number;
    changes_.pop_front();
  }
}

void ConversationChanges::changedAll() {
  const std::uint64_t number = database_->commitCount() + 1;
  std::lock_guard guard(lock_);
  lastChangeOfAll_ = number;
  changes_.clear();
}

bool ConversationChanges::reorderedSince(std::uint64_t after) const {
  std::lock_guard guard(lock_);
  return lastReorder_ > after || lastChangeOfAll_ > after;
}

ConversationChanges::Since ConversationChanges::since(std::uint64_t after, size_t most) const {
  Since since;
  std::lock_guard guard(lock_);
  if (lastChangeOfAll_ > after || forgottenUpTo_ > after) {
    since.all = true;
    return since;
  }
  std::set<std::pair<std::string_view, std::string_view>> listed;
  for (auto change = changes_.rbegin(); change != changes_.rend() && change->number > after; ++change) {
    if (!listed.emplace(change->accountID, change->threadKey).second) continue;
    if (listed.size() > most) {
      since.all = true;
      since.keys.clear();
      return since;
    }
    since.keys.emplace_back(change->accountID, change->threadKey);
  }
  return since;
}

}  // namespace quillmere
