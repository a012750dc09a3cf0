#include "models/app/OpenConversation.h"

#include <algorithm>

#include "engine/MailEngine.h"
#include "models/base/AppLog.h"
#include "models/base/Assign.h"
#include "models/app/Preferences.h"
#include "store/Store.h"

namespace quillmere {

OpenConversation::OpenConversation(ModelContext context, std::shared_ptr<TimerSource> timers, Inputs inputs,
                                   QObject* parent)
    : QObject(parent), context_(std::move(context)), timers_(std::move(timers)), inputs_(std::move(inputs)) {}

OpenConversation::~OpenConversation() = default;

void OpenConversation::setSelectedThreadID(const std::optional<std::string>& id) {
  if (!assign(selectedThreadID_, id)) return;
  Q_EMIT selectedThreadIDChanged();
  openSelectedThread();
}

void OpenConversation::setSelectedIDs(std::set<std::string> ids) {
  if (assign(selectedIDs_, std::move(ids))) Q_EMIT selectedIDsChanged();
}

void OpenConversation::setFocusedThread(const std::optional<ThreadSummary>& thread) {
  if (assign(focusedThread_, thread)) Q_EMIT focusedThreadChanged();
}

void OpenConversation::openSelectedThread() {
  messagesTask_.cancel();
  // A conversation handed over from outside the list counts for this
  // opening only, and only for the conversation it names.
  std::optional<ThreadSummary> focused;
  if (focusedThread_ && selectedThreadID_ && focusedThread_->id() == *selectedThreadID_) focused = focusedThread_;
  setFocusedThread(std::nullopt);

  std::optional<ThreadSummary> row;
  if (selectedThreadID_) {
    const auto& threads = inputs_.threads();
    auto found = std::find_if(threads.begin(), threads.end(),
                              [&](const ThreadSummary& thread) { return thread.id() == *selectedThreadID_; });
    row = found != threads.end() ? std::optional(*found) : focused;
  }
  if (!row) {
    setOpenThread(std::nullopt);
    setMessages({});
    setMarkedReadThread(std::nullopt);
    prepareNextThread();
    return;
  }
  const bool includeDeleted = inputs_.includesDeleted();
  std::optional<std::vector<MessageDetail>> readAhead;
  if (nextThreadID_ == row->id() && nextIncludesDeleted_ == includeDeleted) readAhead = std::move(nextMessages_);
  // Whoever watches the open conversation never sees it with the messages
  // of the one before. Messages read ahead come with it in one step: the
  // views are not emptied only to be filled again at once.
  if (readAhead) {
    switchTo(*row, *readAhead);
  } else {
    setMessages({});
    setOpenThread(row);
  }

  messagesTask_.follow(this, context_.store()->observeMessages(row->accountID, row->threadKey, includeDeleted),
                       [this, id = *selectedThreadID_](std::vector<MessageDetail> messages) {
                         showMessages(messages, id);
                       });
  // Kept current by its own observation until now; this one takes over.
  if (readAhead) showMessages(*readAhead, row->id());
  prepareNextThread();
}

void OpenConversation::prepareNextThread() {
  std::optional<ThreadSummary> next;
  if (inputs_.isTriaging() && selectedThreadID_) {
    const auto& threads = inputs_.threads();
    auto found = std::find_if(threads.begin(), threads.end(),
                              [&](const ThreadSummary& thread) { return thread.id() == *selectedThreadID_; });
    if (found != threads.end()) {
      if (found + 1 != threads.end()) {
        next = *(found + 1);
      } else if (found != threads.begin()) {
        next = *(found - 1);
      }
    }
  }
  const bool includeDeleted = inputs_.includesDeleted();
  if (next && nextThreadID_ == next->id() && nextIncludesDeleted_ == includeDeleted) return;
  nextMessagesTask_.cancel();
  nextMessages_.reset();
  nextThreadID_.reset();
  if (!next) return;
  nextThreadID_ = next->id();
  nextIncludesDeleted_ = includeDeleted;
  nextMessagesTask_.follow(this, context_.store()->observeMessages(next->accountID, next->threadKey, includeDeleted),
                           [this, id = next->id()](std::vector<MessageDetail> messages) {
                             if (nextThreadID_ == id) nextMessages_ = std::move(messages);
                           });
}

void OpenConversation::showMessages(const std::vector<MessageDetail>& messages, const std::string& threadID) {
  if (selectedThreadID_ != threadID) return;  // the user has moved on
  if (messages.empty() && !messages_.empty()) {
    Q_EMIT conversationLeft(threadID);
    return;
  }
  setMessages(messages);

  // Asked again on every list while bodies are missing; merging repeated
  // requests is the engine's affair.
  if (const auto engine = inputs_.engine())
    for (const auto& message : messages)
      if (!message.isBodyLoaded) engine->loadBody(message.accountID, message.id);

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

void OpenConversation::markRead(const std::vector<std::int64_t>& rowIDs, const std::string& accountID) {
  try {
    context_.store()->setSeen(true, rowIDs);
  } catch (const std::exception& error) {
    // Reading marked it without the user asking: no toast. The nudge still
    // follows: whatever was written syncs.
    appLog().error("Couldn't mark a conversation as read: %s", error.what());
  }
  if (const auto engine = inputs_.engine()) engine->nudge(accountID, false);
}

void OpenConversation::setOpenThread(const std::optional<ThreadSummary>& thread) {
  if (assign(openThread_, thread)) Q_EMIT openThreadChanged();
}

void OpenConversation::switchTo(const ThreadSummary& thread, const std::vector<MessageDetail>& messages) {
  const bool threadChanges = openThread_ != thread;
  const bool messagesChange = messages_ != messages;
  openThread_ = thread;
  messages_ = messages;
  if (threadChanges) Q_EMIT openThreadChanged();
  if (messagesChange) Q_EMIT messagesChanged();
}

void OpenConversation::setMessages(std::vector<MessageDetail> messages) {
  if (assign(messages_, std::move(messages))) Q_EMIT messagesChanged();
}

void OpenConversation::setMarkedReadThread(const std::optional<std::string>& id) {
  if (assign(markedReadThread_, id)) Q_EMIT markedReadThreadChanged();
}

}  // namespace quillmere
