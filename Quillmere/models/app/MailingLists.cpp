/*
 * Leaves mailing lists and clears a sender's mail out of the inbox, for the subscriptions view. An
 * unsubscribe call parses the stored header value and takes the first route it can use: one-click
 * request, then mail, then web page. Blocking work goes to Background in two functions: the first
 * runs off the main thread on captured values alone, the second uses its result to update the
 * members and toasts. The set of senders already left is read from the settings once, at
 * construction, and after that grows through recordUnsubscribed, which also writes it back.
 */
#include "models/app/MailingLists.h"

#include <exception>

#include <QPointer>

#include "desktop/Desktop.h"
#include "engine/MailEngine.h"
#include "models/base/Background.h"
#include "models/app/ConversationMoves.h"
#include "models/app/Toasts.h"
#include "platform/Settings.h"
#include "platform/Log.h"
#include "text/Unsubscribe.h"

namespace quillmere {

namespace {

// The mailto target supplies only the address and the subject; the text is this one whatever the
// link holds.
constexpr const char* kUnsubscribeBody = "Please unsubscribe me from this list.";

const Log& log() {
  // Built on first use. The language makes that initialisation thread-safe, which matters because
  // the background functions below log too.
  static const Log log(kApplicationID, "unsubscribe");
  return log;
}

// A sender's name for toasts: its address when it has none.
const std::string& senderName(const Subscription& subscription) {
  return subscription.name.empty() ? subscription.email : subscription.name;
}

}  // namespace

MailingLists::MailingLists(ModelContext context, Toasts& toasts, std::shared_ptr<Desktop> desktop, Engine engine,
                           ConversationMoves& moves, const Settings& settings, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      toasts_(toasts),
      desktop_(std::move(desktop)),
      engine_(std::move(engine)),
      moves_(moves) {
  // A missing setting counts as no senders, and the set drops any duplicates in the stored list.
  auto senders = settings.stringList("unsubscribedSenders").value_or(std::vector<std::string>{});
  unsubscribedSenders_ = std::set<std::string>(senders.begin(), senders.end());
}

void MailingLists::unsubscribe(const std::string& listUnsubscribe, const std::string& accountID, const std::string& name,
                           const std::string& email) {
  const auto target = Unsubscribe::parse(listUnsubscribe);

  // This branch returns whatever comes of the request, so a refused one-click never falls back to
  // a mailto target, even when the value has one.
  if (target.oneClick) {
    toasts_.show("Unsubscribing from " + name + "\u2026", "envelope.badge.shield.half.filled", Tone::neutral);
    // The request blocks for up to 20 seconds; its answer is dropped when
    // the model is gone by then.
    Background::run(
        this,
        [target](std::stop_token) {
          try {
            // A refusal arrives as an exception. It is caught here so that the function below gets
            // a plain yes or no.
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
            toasts_.show("Unsubscribed. " + name + " shouldn't send you more mail.", "checkmark.circle.fill",
                      Tone::success);
          } else if (target.web) {
            // The sender is not recorded here, since the request was refused and the page still
            // waits for the user.
            desktop_->openURL(*target.web);
            toasts_.show(name + " needs you to confirm on their page.", "safari", Tone::neutral);
          } else {
            toasts_.show(name + " didn't accept the request. Try again later.", "exclamationmark.triangle.fill",
                      Tone::danger);
          }
        });
    return;
  }

  const auto mailto = target.mailtoParts();
  const auto engine = engine_();
  // Without an engine nothing would send the mail, so a value with both a mailto and a web target
  // goes on to the page below.
  if (mailto && engine) {
    OutgoingMessage message;
    message.accountID = accountID;
    message.to = {Address{"", mailto->address}};
    message.subject = mailto->subject;
    message.text = kUnsubscribeBody;
    // One reading of the clock serves both the queued row and the schedule, so the two agree on
    // the time.
    const Date sendAt = context_.clock();
    try {
      context_.store()->enqueueOutgoing(message, sendAt);
    } catch (const std::exception& error) {
      log().error("Couldn't queue the unsubscribe mail: %s", error.what());
      return;
    }
    // Only after the message is in the store: a failed write returns above, with nothing scheduled
    // and the sender not recorded.
    engine->scheduleSend(accountID, sendAt);
    recordUnsubscribed(accountID, email);
    toasts_.show("Unsubscribe request sent to " + name + ".", "checkmark.circle.fill", Tone::success);
    return;
  }

  if (target.web) {
    desktop_->openURL(*target.web);
    recordUnsubscribed(accountID, email);
    return;
  }

  toasts_.show("This sender doesn't offer a way to unsubscribe.", "info.circle.fill", Tone::neutral);
}

void MailingLists::recordUnsubscribed(const std::string& accountID, const std::string& email) {
  if (!unsubscribedSenders_.insert(accountID + "|" + email).second) return;
  Q_EMIT unsubscribedSendersChanged();
  context_.writeSetting("unsubscribedSenders",
                        std::vector<std::string>(unsubscribedSenders_.begin(), unsubscribedSenders_.end()));
}

void MailingLists::loadSubscriptions() {
  // Fetched here because the context belongs to the main thread. The shared pointer keeps this
  // store alive for the read even if the model replaces its own meanwhile.
  std::shared_ptr<Store> store = context_.store();
  Background::run(
      this,
      [store](std::stop_token) {
        try {
          return store->subscriptions();
        } catch (const std::exception& error) {
          log().error("Couldn't read the subscriptions: %s", error.what());
          return std::vector<Subscription>{};
        }
      },
      [this](std::vector<Subscription> subscriptions) {
        // An unchanged list sends no signal, so what listens to it has nothing to redo.
        if (subscriptions == subscriptions_) return;
        subscriptions_ = std::move(subscriptions);
        Q_EMIT subscriptionsChanged();
      });
}

void MailingLists::archiveSender(const Subscription& subscription) {
  const std::string name = senderName(subscription);
  const std::string failure = "Couldn't archive the mail from " + name + ".";
  std::vector<std::int64_t> rows;
  // The function fills `rows` by reference; a false result means there are no rows to act on, and
  // the method stops.
  if (!toasts_.write(failure,
                     [&] { rows = context_.store()->inboxMessageRowIDs(subscription.accountID, subscription.email); }))
    return;
  // The reload function handed to the move may run after this object is gone; the pointer then
  // reads null and nothing is reloaded.
  QPointer<MailingLists> self(this);
  auto outcome = moves_.run({{std::move(rows)}, FolderRole::archive, failure, subscription.accountID,
                             [name](const ConversationMoves::Outcome& outcome) {
                               return Toast{.message = "Archived " + std::to_string(outcome.record.size()) +
                                                       " from " + name,
                                            .symbol = "archivebox.fill",
                                            .tone = Tone::success};
                             },
                             [self] {
                               if (self) self->loadSubscriptions();
                             }});
  // Tested before the empty record: a failure that moved nothing would otherwise be reported as an
  // inbox without mail from the sender.
  if (!outcome.failed.empty()) return;
  if (outcome.record.empty()) {
    toasts_.show("Nothing from " + name + " is in your inbox.", "tray", Tone::neutral);
    return;
  }
  loadSubscriptions();
}

}  // namespace quillmere
