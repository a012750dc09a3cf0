// The open conversation: following its messages while it stays selected,
// asking the engine for missing bodies, and marking it read once per
// opening as the user's setting says.
#include <algorithm>

#include "models/app/AppLog.h"
#include "models/app/AppModel.h"
#include "models/app/Assign.h"
#include "models/app/Preferences.h"
#include "store/Store.h"
#include "text/SearchQuery.h"

namespace quillmere {

void AppModel::setSelectedThreadID(const std::optional<std::string>& id) {
  if (!assign(selectedThreadID_, id)) return;
  Q_EMIT selectedThreadIDChanged();
  openSelectedThread();
}

void AppModel::setSelectedIDs(std::set<std::string> ids) {
  if (assign(selectedIDs_, std::move(ids))) Q_EMIT selectedIDsChanged();
}

void AppModel::setFocusedThread(const std::optional<ThreadSummary>& thread) {
  if (assign(focusedThread_, thread)) Q_EMIT focusedThreadChanged();
}

void AppModel::openSelectedThread() {
  messagesTask_.cancel();
  // A conversation handed over from outside the list counts for this
  // opening only, and only for the conversation it names.
  std::optional<ThreadSummary> focused;
  if (focusedThread_ && selectedThreadID_ && focusedThread_->id() == *selectedThreadID_) focused = focusedThread_;
  setFocusedThread(std::nullopt);

  std::optional<ThreadSummary> row;
  if (selectedThreadID_) {
    auto found = std::find_if(threads_.begin(), threads_.end(),
                              [&](const ThreadSummary& thread) { return thread.id() == *selectedThreadID_; });
    row = found != threads_.end() ? std::optional(*found) : focused;
  }
  if (!row) {
    setOpenThread(std::nullopt);
    setMessages({});
    setMarkedReadThread(std::nullopt);
    prepareNextThread();
    return;
  }
  // The messages go first: whoever watches the open conversation never
  // sees it with the messages of the one before.
  setMessages({});
  setOpenThread(row);

  const bool includeDeleted = messagesIncludeDeleted();
  std::optional<std::vector<MessageDetail>> readAhead;
  if (nextThreadID_ == row->id() && nextIncludesDeleted_ == includeDeleted) readAhead = std::move(nextMessages_);
  messagesTask_.follow(this, store_->observeMessages(row->accountID, row->threadKey, includeDeleted),
                       [this, id = *selectedThreadID_](std::vector<MessageDetail> messages) {
                         showMessages(messages, id);
                       });
  // Kept current by its own observation until now; this one takes over.
  if (readAhead) showMessages(*readAhead, row->id());
  prepareNextThread();
}

bool AppModel::messagesIncludeDeleted() const {
  return mailbox_ == Mailbox::trash || mailbox_ == Mailbox::junk ||
         !SearchQuery::parse(searchText_, now(), calendar()).isEmpty();
}

void AppModel::prepareNextThread() {
  std::optional<ThreadSummary> next;
  if (isTriaging() && selectedThreadID_) {
    auto found = std::find_if(threads_.begin(), threads_.end(),
                              [&](const ThreadSummary& thread) { return thread.id() == *selectedThreadID_; });
    if (found != threads_.end()) {
      if (found + 1 != threads_.end()) {
        next = *(found + 1);
      } else if (found != threads_.begin()) {
        next = *(found - 1);
      }
    }
  }
  const bool includeDeleted = messagesIncludeDeleted();
  if (next && nextThreadID_ == next->id() && nextIncludesDeleted_ == includeDeleted) return;
  nextMessagesTask_.cancel();
  nextMessages_.reset();
  nextThreadID_.reset();
  if (!next) return;
  nextThreadID_ = next->id();
  nextIncludesDeleted_ = includeDeleted;
  nextMessagesTask_.follow(this, store_->observeMessages(next->accountID, next->threadKey, includeDeleted),
                           [this, id = next->id()](std::vector<MessageDetail> messages) {
                             if (nextThreadID_ == id) nextMessages_ = std::move(messages);
                           });
}

void AppModel::showMessages(const std::vector<MessageDetail>& messages, const std::string& threadID) {
  if (selectedThreadID_ != threadID) return;  // the user has moved on
  setMessages(messages);

  // Asked again on every list while bodies are missing; merging repeated
  // requests is the engine's affair.
  if (engine_)
    for (const auto& message : messages)
      if (!message.isBodyLoaded) engine_->loadBody(message.accountID, message.id);

  if (markedReadThread_ == threadID) return;  // handled in this opening
  setMarkedReadThread(threadID);
  std::vector<std::int64_t> unread;
  for (const auto& message : messages)
    if (message.isUnread) unread.push_back(message.id);
  if (unread.empty()) return;
  const std::string accountID = messages.front().accountID;

  switch (Preferences::markReadMode()) {
    case Preferences::MarkReadMode::immediately:
      markRead(unread, accountID);
      break;
    case Preferences::MarkReadMode::afterDelay: {
      // Leaving the conversation before the delay ends leaves it unread.
      int key = nextMarkReadID_++;
      auto delay = std::chrono::milliseconds(static_cast<long long>(kMarkReadDelay * 1000));
      pendingMarkReads_[key] = timers_->start(delay, [this, key, threadID, unread, accountID] {
        auto self = std::move(pendingMarkReads_[key]);  // dropped when this ends
        pendingMarkReads_.erase(key);
        if (selectedThreadID_ == threadID) markRead(unread, accountID);
      });
      break;
    }
    case Preferences::MarkReadMode::manually:
      break;
  }
}

void AppModel::markRead(const std::vector<std::int64_t>& rowIDs, const std::string& accountID) {
  try {
    store_->setSeen(true, rowIDs);
  } catch (const std::exception& error) {
    // Reading marked it without the user asking: no toast. The nudge still
    // follows: whatever was written syncs.
    appLog().error("Couldn't mark a conversation as read: %s", error.what());
  }
  if (engine_) engine_->nudge(accountID, false);
}

void AppModel::setOpenThread(const std::optional<ThreadSummary>& thread) {
  if (assign(openThread_, thread)) Q_EMIT openThreadChanged();
}

void AppModel::setMessages(std::vector<MessageDetail> messages) {
  if (assign(messages_, std::move(messages))) Q_EMIT messagesChanged();
}

void AppModel::setMarkedReadThread(const std::optional<std::string>& id) {
  if (assign(markedReadThread_, id)) Q_EMIT markedReadThreadChanged();
}

}  // namespace quillmere
