#include "models/app/Sending.h"

#include <QPointer>

#include "engine/MailEngine.h"
#include "models/base/AppLog.h"
#include "models/base/Assign.h"
#include "models/base/DateTexts.h"
#include "models/app/Drafts.h"
#include "models/app/FollowUpReminders.h"
#include "models/app/Toasts.h"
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

Sending::Sending(ModelContext context, Toasts& toasts, Drafts& drafts, FollowUpReminders& followUps, Inputs inputs,
                 QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      toasts_(toasts),
      drafts_(drafts),
      followUps_(followUps),
      inputs_(std::move(inputs)) {}

void Sending::send(const ComposerDraft& draft, std::optional<Date> at) {
  const auto engine = inputs_.engine();
  if (!engine) {
    toasts_.show("This is sample mail, so nothing was sent. Add your account to send for real.", "paperplane.fill",
              Tone::warning);
    return;
  }
  OutgoingMessage message = Composer::sentMessage(draft, at);

  // The reminder is recorded before the outbox write, so a failed write
  // keeps it: the composer stays open and a later send reuses nothing of it.
  if (draft.followUp) {
    if (auto sender = inputs_.account(draft.accountID)) {
      message.messageID = MailEngine::newMessageID(draft.fromAddress.value_or(sender->address));
      try {
        context_.store()->setFollowUp(draft.accountID, *message.messageID,
                                      remindAt(*draft.followUp, context_.clock(), context_.calendar()));
      } catch (const std::exception& error) {
        // The message still goes; only its reminder is missing.
        appLog().error("Couldn't set the follow-up reminder of a sent message: %s", error.what());
      }
      followUps_.reloadFollowUps();
    }
  }

  Date sendAt = at.value_or(context_.clock().adding(inputs_.undoSendDelay()));
  std::int64_t outboxID = 0;
  try {
    // The draft goes in the same write: a stop right after queueing must not
    // leave the message also as a draft, locally and on the server.
    outboxID = context_.store()->enqueueOutgoing(message, sendAt, draft.draftID);
  } catch (const std::exception& error) {
    appLog().error("Couldn't queue a message: %s", error.what());
    toasts_.show("Couldn't send that yet. Your message is still open, so nothing was lost.",
              "exclamationmark.triangle.fill", Tone::danger);
    return;
  }
  engine->scheduleSend(draft.accountID, sendAt);
  drafts_.setComposer(std::nullopt);
  if (!draft.draftID && draft.editingRowID) {
    drafts_.moveDraftToTrash(*draft.editingRowID);
  }

  QPointer<Sending> self(this);
  auto undo = [self, outboxID, messageID = message.messageID, draft] {
    if (self) self->undoSend(outboxID, messageID, draft);
  };
  if (at) {
    toasts_.offer(sendToast("Scheduled for " + formatTimestamp(sendAt, context_.clock(), context_.calendar()),
                            "clock.fill"),
                  std::move(undo), Toast::kDefaultDuration);
  } else {
    toasts_.present(sendToast(sendingText(message), "paperplane.fill"), /*isProtected=*/true, std::move(undo),
                    inputs_.undoSendDelay());
  }
}

void Sending::undoSend(std::int64_t outboxID, const std::optional<std::string>& messageID,
                        const ComposerDraft& draft) {
  // The message goes back into the drafts in the same write that takes it
  // out of the outbox: Send removed the local draft, and the reopened
  // composer saves only after its pause, so a program that stopped in
  // between would otherwise keep the message nowhere. The composer then
  // edits that draft, so its saves update one draft instead of adding one
  // each time.
  ComposerDraft reopened = draft;
  try {
    reopened.draftID = StopRecovery::takeBackOutgoing(*context_.store(), outboxID, draft.draftID,
                                                      drafts_.outgoingMessage(draft), context_.clock());
  } catch (const std::exception& error) {
    appLog().error("Couldn't take a message back from the outbox: %s", error.what());
    reopened.draftID.reset();
  }
  if (!reopened.draftID) {
    toasts_.show("Too late to undo: that one's already on its way.", "paperplane.fill", Tone::accent);
    return;
  }
  context_.nudge(draft.accountID);
  if (messageID) {
    try {
      context_.store()->removeFollowUp(draft.accountID, *messageID);
    } catch (const std::exception& error) {
      // A reminder for a message not sent: the next check finds no thread.
      appLog().error("Couldn't remove the reminder of an unsent message: %s", error.what());
    }
    followUps_.reloadFollowUps();
  }
  drafts_.openComposer(std::move(reopened));
}

void Sending::editOutgoing(const OutboxItem& item) {
  std::optional<OutgoingMessage> removed;
  try {
    removed = context_.store()->removeOutgoing(item.id);
  } catch (const std::exception& error) {
    appLog().error("Couldn't take a message out of the outbox: %s", error.what());
  }
  if (!removed) {
    toasts_.show("Too late to change it: that one's already on its way.", "paperplane.fill", Tone::accent);
    return;
  }
  drafts_.openComposer(Composer::draftFromMessage(*removed, "New message"));
}

void Sending::retrySend(const OutboxItem& item) {
  // The session runs either way: an item whose error did clear is then sent.
  toasts_.write("Couldn't retry this message.", [&] { context_.store()->setOutgoingError(item.id, ""); });
  if (const auto engine = inputs_.engine()) engine->scheduleSend(item.message.accountID, context_.clock());
}

void Sending::removeOutgoing(std::int64_t id) {
  toasts_.write("Couldn't remove this message from the outbox.", [&] { context_.store()->removeOutgoing(id); });
}

void Sending::reloadOutbox(bool hasItems) {
  std::vector<OutboxItem> outbox;
  if (hasItems) {
    try {
      outbox = context_.store()->outbox();
    } catch (const std::exception& error) {
      appLog().error("Couldn't read the outbox: %s", error.what());
    }
  }
  std::vector<OutboxItem> failed, scheduled;
  for (auto& item : outbox) {
    if (!item.error.empty())
      failed.push_back(std::move(item));
    else if (item.message.scheduledFor)
      scheduled.push_back(std::move(item));
  }
  if (assign(failedSends_, std::move(failed))) Q_EMIT failedSendsChanged();
  if (assign(scheduled_, std::move(scheduled))) Q_EMIT scheduledChanged();
}

}  // namespace quillmere
