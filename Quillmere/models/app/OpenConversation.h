#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "model/MessageDetail.h"
#include "model/ThreadSummary.h"
#include "models/app/ModelContext.h"
#include "models/base/StreamBridge.h"
#include "models/base/TimerSource.h"

namespace quillmere {

class MailEngine;

// The selection and the open conversation: following its messages while
// it stays selected, asking the engine for missing bodies, marking it read
// once per opening as the user's setting says, and, while triaging,
// reading the next one ahead. Main thread only; observations and timers
// stop with this object.
class OpenConversation : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMarkReadDelay = 2;  // seconds, for MarkReadMode::afterDelay

  // What the open conversation reads of the rest of the model, asked
  // afresh at each use.
  struct Inputs {
    std::function<const std::vector<ThreadSummary>&()> threads;  // the list as shown
    std::function<bool()> isTriaging;
    // Its messages in the trash and junk count: where the user looks at
    // those, or searches.
    std::function<bool()> includesDeleted;
    std::function<std::shared_ptr<MailEngine>()> engine;  // null without one
  };

  OpenConversation(ModelContext context, std::shared_ptr<TimerSource> timers, Inputs inputs,
                   QObject* parent = nullptr);
  ~OpenConversation() override;

  const std::optional<std::string>& selectedThreadID() const { return selectedThreadID_; }
  const std::set<std::string>& selectedIDs() const { return selectedIDs_; }
  const std::optional<ThreadSummary>& openThread() const { return openThread_; }
  const std::vector<MessageDetail>& messages() const { return messages_; }
  const std::optional<ThreadSummary>& focusedThread() const { return focusedThread_; }
  const std::optional<std::string>& markedReadThread() const { return markedReadThread_; }
  // A change opens the conversation (or closes the open one); no reload.
  void setSelectedThreadID(const std::optional<std::string>& id);
  void setSelectedIDs(std::set<std::string> ids);
  // A conversation from outside the list, for the next opening only.
  void setFocusedThread(const std::optional<ThreadSummary>& thread);
  // The open conversation's row as a newer snapshot lists it.
  void setOpenThread(const std::optional<ThreadSummary>& thread);
  // Opens the selected conversation again, or closes the open one.
  void openSelectedThread();
  // Applies a message list of the open conversation `threadID` (the
  // observation calls it): requests missing bodies and, once per opening,
  // marks the conversation read as Preferences::markReadMode() says.
  void showMessages(const std::vector<MessageDetail>& messages, const std::string& threadID);
  // While triaging, follows the messages of the conversation that acting on
  // the open one opens next (the one after it, or before it at the end of
  // the list), so that it opens with them at once; else follows none.
  void prepareNextThread();

 Q_SIGNALS:
  void selectedThreadIDChanged();
  void selectedIDsChanged();
  void openThreadChanged();
  void messagesChanged();
  void focusedThreadChanged();
  void markedReadThreadChanged();
  // Every message of the open conversation `threadID` has gone from where
  // it is read (moved, sent from the drafts, removed by the server) after
  // this opening showed some: it is left open, loading nothing, until the
  // model selects something else.
  void conversationLeft(const std::string& threadID);

 private:
  // Marks the rows read in the store (a failure only logged: opening read
  // them, no one asked) and nudges the account.
  void markRead(const std::vector<std::int64_t>& rowIDs, const std::string& accountID);
  void setMessages(std::vector<MessageDetail> messages);
  // Opens the conversation with these messages, both in place before
  // either change is announced.
  void switchTo(const ThreadSummary& thread, const std::vector<MessageDetail>& messages);
  void setMarkedReadThread(const std::optional<std::string>& id);

  ModelContext context_;
  std::shared_ptr<TimerSource> timers_;
  Inputs inputs_;
  std::optional<std::string> selectedThreadID_;
  std::set<std::string> selectedIDs_;
  std::optional<ThreadSummary> openThread_;
  std::vector<MessageDetail> messages_;
  std::optional<ThreadSummary> focusedThread_;
  std::optional<std::string> markedReadThread_;
  StreamBridge<std::vector<MessageDetail>> messagesTask_;
  // The conversation read ahead while triaging, and its messages once read.
  std::optional<std::string> nextThreadID_;
  bool nextIncludesDeleted_ = false;
  std::optional<std::vector<MessageDetail>> nextMessages_;
  StreamBridge<std::vector<MessageDetail>> nextMessagesTask_;
  // Delayed mark-reads still waiting; each removes itself when it runs.
  std::map<int, std::unique_ptr<TimerSource::Handle>> pendingMarkReads_;
  int nextMarkReadID_ = 0;
};

}  // namespace quillmere
