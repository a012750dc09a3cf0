// Leaving mailing lists, and the state of the subscriptions view: the
// senders, the ones left, clearing a sender out of the inbox and jumping to
// a sender's mail.
#include <exception>

#include "models/app/AppModel.h"
#include "models/app/Background.h"
#include "platform/Log.h"
#include "text/Unsubscribe.h"

namespace quillmere {

namespace {

constexpr const char* kUnsubscribeBody = "Please unsubscribe me from this list.";

// The function-local static is built on first use, and C++ makes that initialisation thread-safe,
// which matters because the background work below logs too.
const Log& log() {
  static const Log log(kApplicationID, "unsubscribe");
  return log;
}

// A sender's name for toasts: its address when it has none.
const std::string& senderName(const Subscription& subscription) {
  // The reference points into the given subscription, so it must not outlive it.
  return subscription.name.empty() ? subscription.email : subscription.name;
}

}  // namespace

// Tries the ways out in a fixed order: one-click request, then mail, then the web page, and a
// toast when the header offers none of them. A one-click target ends here whatever its answer, so
// the mail branch is not a fallback for a refused request.
void AppModel::unsubscribe(const std::string& listUnsubscribe, const std::string& accountID, const std::string& name,
                           const std::string& email) {
  const auto target = Unsubscribe::parse(listUnsubscribe);

  if (target.oneClick) {
    showToast("Unsubscribing from " + name + "\u2026", "envelope.badge.shield.half.filled", Tone::neutral);
    // The request blocks for up to 20 seconds; its answer is dropped when
    // the model is gone by then.
    Background::run(
        this,
        [target] {
          // A failure is turned into false here, so that the completion below picks the fallback
          // from a plain flag.
          try {
            target.performOneClick();
            return true;
          } catch (const std::exception& error) {
            log().info("One-click unsubscribe failed: %s", error.what());
            return false;
          }
        },
        [this, target, accountID, name, email](bool accepted) {
          if (accepted) {
            recordUnsubscribed(accountID, email);
            showToast("Unsubscribed. " + name + " shouldn't send you more mail.", "checkmark.circle.fill",
                      Tone::success);
          } else if (target.web) {
            // The sender is not recorded as left on this path, as the page still asks for a
            // confirmation.
            desktop_->openURL(*target.web);
            showToast(name + " needs you to confirm on their page.", "safari", Tone::neutral);
          } else {
            showToast(name + " didn't accept the request. Try again later.", "exclamationmark.triangle.fill",
                      Tone::danger);
          }
        });
    return;
  }

  // In demo mode, or without an engine to send the mail, a mail address is passed over and the web
  // link gets its turn.
  const auto mailto = target.mailtoParts();
  if (mailto && !isDemo_ && engine_) {
    OutgoingMessage message;
    message.accountID = accountID;
    message.to = {Address{"", mailto->address}};
    message.subject = mailto->subject;
    message.text = kUnsubscribeBody;
    // One instant serves both the queued row and the engine's schedule, so that the two agree.
    const Date sendAt = now();
    try {
      store_->enqueueOutgoing(message, sendAt);
    } catch (const std::exception& error) {
      log().error("Couldn't queue the unsubscribe mail: %s", error.what());
      return;
    }
    // Reached only once the message is in the store: a failed enqueue returns above, with nothing
    // scheduled and the sender not recorded.
    engine_->scheduleSend(accountID, sendAt);
    recordUnsubscribed(accountID, email);
    showToast("Unsubscribe request sent to " + name + ".", "checkmark.circle.fill", Tone::success);
    return;
  }

  if (target.web) {
    desktop_->openURL(*target.web);
    recordUnsubscribed(accountID, email);
    return;
  }

  showToast("This sender doesn't offer a way to unsubscribe.", "info.circle.fill", Tone::neutral);
}

// Account "a" and address "x@y" give the key "a|x@y". A key already in the set ends the call, with
// no signal and no write; a new one causes the whole set to be stored again.
void AppModel::recordUnsubscribed(const std::string& accountID, const std::string& email) {
  if (!unsubscribedSenders_.insert(accountID + "|" + email).second) return;
  Q_EMIT unsubscribedSendersChanged();
  writeSetting("unsubscribedSenders", std::vector<std::string>(unsubscribedSenders_.begin(), unsubscribedSenders_.end()));
}

void AppModel::loadSubscriptions() {
  // The work holds its own reference, so the store outlives the read even if the model switches
  // stores or goes away meanwhile.
  std::shared_ptr<Store> store = store_;
  Background::run(
      this,
      [store] {
        try {
          return store->subscriptions();
        } catch (const std::exception& error) {
          log().error("Couldn't read the subscriptions: %s", error.what());
          return std::vector<Subscription>{};
        }
      },
      [this](std::vector<Subscription> subscriptions) {
        // An equal list is dropped without a signal, so a reload that finds nothing new leaves the
        // view alone.
        if (subscriptions == subscriptions_) return;
        subscriptions_ = std::move(subscriptions);
        Q_EMIT subscriptionsChanged();
      });
}

void AppModel::archiveSender(const Subscription& subscription) {
  UndoRecord moved;
  try {
    moved = store_->move(store_->inboxMessageRowIDs(subscription.accountID, subscription.email), FolderRole::archive);
  } catch (const std::exception& error) {
    log().error("Couldn't archive the sender's mail: %s", error.what());
  }
  if (moved.empty()) {
    showToast("Nothing from " + senderName(subscription) + " is in your inbox.", "tray", Tone::neutral);
    return;
  }
  nudge(subscription.accountID);
  loadSubscriptions();
  Toast toast;
  toast.message = "Archived " + std::to_string(moved.size()) + " from " + senderName(subscription);
  toast.symbol = "archivebox.fill";
  toast.tone = Tone::success;
  toast.actionTitle = "Undo";
  QPointer<AppModel> self(this);
  // The toast may be held back behind a protected one, so its action can run long after this call.
  // It therefore owns the undo record and a copy of the account ID instead of the reference, and
  // checks that the model still exists.
  offerToast(std::move(toast), [self, moved = std::move(moved), accountID = subscription.accountID] {
    if (!self) return;
    // The rows go back first, so that the reload reads the restored inbox.
    self->undoMoves(moved, accountID);
    self->loadSubscriptions();
  });
}

// Closes the subscriptions view and searches; "x@y" becomes "from:x@y".
void AppModel::showSenderMail(const Subscription& subscription) {
  setShowsSubscriptions(false);
  setSearchText("from:" + subscription.email);
}

}  // namespace quillmere
