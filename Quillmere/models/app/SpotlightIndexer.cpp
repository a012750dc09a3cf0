/*
 * Copies the store's unindexed messages into the search index from a background task, and deletes
 * items for one account or for all. A run reads a batch, turns each message into a search item,
 * writes the items and only then marks the rows, so the store's marks carry progress from one run
 * to the next. The gate is shared between this object and the task, and lets removeAll shut out a
 * run still under way.
 */
#include "models/app/SpotlightIndexer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "models/base/AppLog.h"
#include "models/base/Background.h"
#include "models/app/Preferences.h"
#include "platform/Settings.h"
#include "store/Store.h"

namespace quillmere {

SpotlightIndexer::SpotlightIndexer(std::shared_ptr<SearchIndex> index, Clock clock, QObject* parent)
    : QObject(parent), index_(std::move(index)), clock_(std::move(clock)) {}

bool SpotlightIndexer::isEnabled() {
  return Preferences::storedBoolean(Settings::standard(), "indexInSpotlight").value_or(true);
}

SearchItem SpotlightIndexer::item(const Indexable& message) {
  SearchItem item;
  // Account "a", thread key "t|1" and row 7 give "a|t|1|7". threadID cuts at the first and last
  // bar, so it relies on account ids without one.
  item.identifier = message.accountID + "|" + message.threadKey + "|" + std::to_string(message.rowID);
  item.domain = message.accountID;
  item.contentType = kContentType;
  item.title = message.subject.empty() ? "(no subject)" : message.subject;
  item.contentDescription = message.snippet;
  item.authorNames = {message.from.displayName()};
  item.authorEmails = {message.from.email};
  for (const auto& to : message.to) item.recipientEmails.push_back(to.email);
  item.created = message.date;
  item.modified = message.date;
  return item;
}

void SpotlightIndexer::run(const std::shared_ptr<Store>& store) {
  if (!index_ || !isEnabled() || running_) return;
  Date now = clock_();
  if (now.secondsSince(lastRun_) <= kSpacing) return;
  running_ = true;
  lastRun_ = now;
  Background::run(
      this,
      [store, index = index_, gate = gate_](std::stop_token stop) {
        // Background priority: on Linux a thread's nice value is its own.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
        int total = 0;
        int generation = [&] {
          std::lock_guard lock(gate->lock);
          return gate->generation;
        }();
        try {
          // The application's end stops the run between messages: what is
          // not marked yet comes again at the next start.
          while (total < kRunLimit && !stop.stop_requested()) {
            auto batch = store->messagesToIndex(kBatch);
            if (batch.empty()) break;
            std::vector<SearchItem> items;
            std::vector<std::int64_t> rows;
            items.reserve(batch.size());
            for (const auto& message : batch) {
              items.push_back(item(message));
              rows.push_back(message.rowID);
            }
            // Held across the check, the write and the marking. A removeAll thus comes either
            // before all three, and the batch is dropped, or after them, and clears what they
            // wrote.
            std::lock_guard lock(gate->lock);
            if (gate->generation != generation) break;  // switched off meanwhile
            if (!index->index(items, stop)) break;
            store->markIndexed(rows);
            // The limit is tested between batches only: twelve full ones make 4800, still under
            // 5000, so a thirteenth runs and the total ends at 5200.
            total += static_cast<int>(batch.size());
          }
        } catch (const std::exception& error) {
          // The batch that failed stays unmarked and comes again next run.
          appLog().error("Couldn't index messages for the desktop search: %s", error.what());
        }
        return total;
      },
      [this](int indexed) {
        // Cleared before the signal, so a slot of runFinished already finds isRunning() false.
        running_ = false;
        Q_EMIT runFinished(indexed);
      });
}

void SpotlightIndexer::removeItems(const std::string& accountID) {
  if (!index_) return;
  try {
    index_->removeItems(accountID);
  } catch (const std::exception& error) {
    // The desktop search may show a removed account's mail until its next
    // rebuild; nothing the user can do about it now.
    appLog().error("Couldn't remove an account from the desktop search: %s", error.what());
  }
}

void SpotlightIndexer::removeAll(const std::shared_ptr<Store>& store) {
  std::lock_guard lock(gate_->lock);
  ++gate_->generation;
  try {
    if (index_) index_->removeAll();
  } catch (const std::exception& error) {
    appLog().error("Couldn't empty the desktop search: %s", error.what());
  }
  // A separate try, so the marks are reset even when emptying the index threw.
  try {
    if (store) store->resetIndexed();
  } catch (const std::exception& error) {
    appLog().error("Couldn't reset the messages' desktop search marks: %s", error.what());
  }
}

std::optional<std::pair<std::string, std::string>> SpotlightIndexer::threadID(const std::string& identifier) {
  auto first = identifier.find('|');
  auto last = identifier.rfind('|');
  // Without a bar both searches give npos; with a single bar, as in "a|b", both find the same one.
  if (first == std::string::npos || first == last) return std::nullopt;
  return std::pair{identifier.substr(0, first), identifier.substr(first + 1, last - first - 1)};
}

}  // namespace quillmere
