#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "model/Account.h"
#include "model/Date.h"
#include "models/app/ModelContext.h"
#include "models/app/ComposerDraft.h"
#include "store/OutboxItem.h"

namespace quillmere {

class Drafts;
class FollowUpReminders;
class MailEngine;
class Toasts;

// Sending with an undo delay or at a chosen time, and the outbox cards.
// Nothing here talks to a server: it writes the outbox row and asks the
// engine to wake the account's session at its send time. The row's claim
// decides the race with Undo and Edit: the store removes only unclaimed
// rows, and the session sends only rows it claimed. Main thread only;
// `toasts`, `drafts` and `followUps` must outlive it.
class Sending : public QObject {
  Q_OBJECT

 public:
  // What sending reads of the rest of the model, asked afresh at each use.
  struct Inputs {
    std::function<std::optional<Account>(const std::string& accountID)> account;
    std::function<std::shared_ptr<MailEngine>()> engine;  // null in demo mode and without one
    std::function<double()> undoSendDelay;                // seconds
  };

  Sending(ModelContext context, Toasts& toasts, Drafts& drafts, FollowUpReminders& followUps, Inputs inputs,
          QObject* parent = nullptr);

  // Queues the draft in the outbox for now plus the undo delay, or for
  // `at`, wakes the account's session then, closes the composer, removes
  // the draft's local copies and offers Undo. In demo mode, without an
  // engine or when the outbox cannot be written, a toast explains and the
  // composer stays open.
  void send(const ComposerDraft& draft, std::optional<Date> at = std::nullopt);
  // Clears a failed item's error and attempts and wakes its session now.
  void retrySend(const OutboxItem& item);
  // Takes a queued or failed item out of the outbox into a new composer;
  // an item already being sent stays, with a toast.
  void editOutgoing(const OutboxItem& item);
  // Deletes an item from the outbox; the next snapshot drops its card.
  void removeOutgoing(std::int64_t id);
  const std::vector<OutboxItem>& failedSends() const { return failedSends_; }
  const std::vector<OutboxItem>& scheduled() const { return scheduled_; }
  // Re-reads the outbox into failedSends and scheduled; both empty without
  // `hasItems` or when the read fails.
  void reloadOutbox(bool hasItems);

 Q_SIGNALS:
  void failedSendsChanged();
  void scheduledChanged();

 private:
  // The send toast's Undo: takes the item back unless a session claimed
  // it, drops the reminder made for its Message-ID and reopens the draft.
  void undoSend(std::int64_t outboxID, const std::optional<std::string>& messageID, const ComposerDraft& draft);

  ModelContext context_;
  Toasts& toasts_;
  Drafts& drafts_;
  FollowUpReminders& followUps_;
  Inputs inputs_;
  std::vector<OutboxItem> failedSends_;
  std::vector<OutboxItem> scheduled_;
};

}  // namespace quillmere
