// Sending with an undo delay or at a chosen time. The model never talks to
// a server here: it writes the outbox row and asks the engine to wake the
// account's session at its send time. The row's claim decides the race with
// Undo and Edit: the store removes only unclaimed rows, and the session
// sends only rows it claimed.
#include <QPointer>

#include "models/app/AppLog.h"
#include "models/app/AppModel.h"
#include "models/app/DateTexts.h"
#include "store/StopRecovery.h"
#include "store/Store.h"

namespace quillmere {

namespace {

// "Sending to " and who the message goes first to.
std::string sendingText(const OutgoingMessage& message) {
  if (message.to.empty()) return "Sending to recipient";
  return "Sending to " + message.to.front().displayName();
}

Toast sendToast(std::string message, std::string symbol) {
  Toast toast;
  toast.message = std::move(message);
  toast.symbol = std::move(symbol);
  toast.tone = Tone::accent;
  toast.actionTitle = "Undo";
  return toast;
}

}  // namespace

void AppModel::send(const ComposerDraft& draft, std::optional<Date> at) {
  if (isDemo_ || !engine_) {
    showToast("This is sample mail, so nothing was sent. Add your account to send for real.", "paperplane.fill",
              Tone::warning);
    return;
  }
  OutgoingMessage message = Composer::sentMessage(draft, at);

  // The reminder is recorded before the outbox write, so a failed write
  // keeps it: the composer stays open and a later send reuses nothing of it.
  if (draft.followUp) {
    if (auto sender = account(draft.accountID)) {
      message.messageID = MailEngine::newMessageID(draft.fromAddress.value_or(sender->address));
      try {
        store_->setFollowUp(draft.accountID, *message.messageID, remindAt(*draft.followUp, now(), calendar()));
      } catch (const std::exception& error) {
        // The message still goes; only its reminder is missing.
        appLog().error("Couldn't set the follow-up reminder of a sent message: %s", error.what());
      }
      reloadFollowUps();
    }
  }

  Date sendAt = at.value_or(now().adding(undoSendDelay_));
  std::int64_t outboxID = 0;
  try {
    outboxID = store_->enqueueOutgoing(message, sendAt);
  } catch (const std::exception& error) {
    appLog().error("Couldn't queue a message: %s", error.what());
    showToast("Couldn't send that yet. Your message is still open, so nothing was lost.",
              "exclamationmark.triangle.fill", Tone::danger);
    return;
  }
  engine_->scheduleSend(draft.accountID, sendAt);
  setComposer(std::nullopt);
  if (draft.draftID) {
    try {
      store_->deleteDraft(*draft.draftID);
    } catch (const std::exception& error) {
      // The message is queued; a stale draft of it is left behind.
      appLog().error("Couldn't delete the draft of a sent message: %s", error.what());
    }
  } else if (draft.editingRowID) {
    drafts_->moveDraftToTrash(*draft.editingRowID);
  }

  QPointer<AppModel> self(this);
  auto undo = [self, outboxID, messageID = message.messageID, draft] {
    if (self) self->undoSend(outboxID, messageID, draft);
  };
  if (at) {
    offerToast(sendToast("Scheduled for " + formatTimestamp(sendAt, now(), calendar()), "clock.fill"),
               std::move(undo), Toast::kDefaultDuration);
  } else {
    presentToast(sendToast(sendingText(message), "paperplane.fill"), /*isProtected=*/true, std::move(undo),
                 undoSendDelay_);
  }
}

void AppModel::undoSend(std::int64_t outboxID, const std::optional<std::string>& messageID,
                        const ComposerDraft& draft) {
  // The message goes back into the drafts in the same write that takes it
  // out of the outbox: Send removed the local draft, and the reopened
  // composer saves only after its pause, so a program that stopped in
  // between would otherwise keep the message nowhere. The composer then
  // edits that draft, so its saves update one draft instead of adding one
  // each time.
  ComposerDraft reopened = draft;
  try {
    reopened.draftID = StopRecovery::takeBackOutgoing(*store_, outboxID, draft.draftID, outgoingMessage(draft), now());
  } catch (const std::exception& error) {
    appLog().error("Couldn't take a message back from the outbox: %s", error.what());
    reopened.draftID.reset();
  }
  if (!reopened.draftID) {
    showToast("Too late to undo: that one's already on its way.", "paperplane.fill", Tone::accent);
    return;
  }
  nudge(draft.accountID);
  if (messageID) {
    try {
      store_->removeFollowUp(draft.accountID, *messageID);
    } catch (const std::exception& error) {
      // A reminder for a message not sent: the next check finds no thread.
      appLog().error("Couldn't remove the reminder of an unsent message: %s", error.what());
    }
    reloadFollowUps();
  }
  openComposer(std::move(reopened));
}

void AppModel::editOutgoing(const OutboxItem& item) {
  std::optional<OutgoingMessage> removed;
  try {
    removed = store_->removeOutgoing(item.id);
  } catch (const std::exception& error) {
    appLog().error("Couldn't take a message out of the outbox: %s", error.what());
  }
  if (!removed) {
    showToast("Too late to change it: that one's already on its way.", "paperplane.fill", Tone::accent);
    return;
  }
  openComposer(Composer::draftFromMessage(*removed, "New message"));
}

void AppModel::retrySend(const OutboxItem& item) {
  // The session runs either way: an item whose error did clear is then sent.
  write("Couldn't retry this message.", [&] { store_->setOutgoingError(item.id, ""); });
  if (engine_) engine_->scheduleSend(item.message.accountID, now());
}

void AppModel::removeOutgoing(std::int64_t id) {
  write("Couldn't remove this message from the outbox.", [&] { store_->removeOutgoing(id); });
}

}  // namespace quillmere
