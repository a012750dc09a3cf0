#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "models/app/ModelContext.h"
#include "store/Store.h"
#include "store/Subscription.h"

namespace quillmere {

class ConversationMoves;
class Desktop;
class MailEngine;
class Settings;
class Toasts;

// Leaving mailing lists, and what the subscriptions view shows: the
// senders, the ones left, and clearing a sender out of the inbox. Main
// thread only; `toasts` and `moves` must outlive it, and nothing it started off the
// main thread calls back once it is gone.
class MailingLists : public QObject {
  Q_OBJECT

 public:
  // The engine that sends the unsubscribe mail; null in demo mode and
  // without one.
  using Engine = std::function<std::shared_ptr<MailEngine>()>;

  // Reads the senders already left from "unsubscribedSenders".
  MailingLists(ModelContext context, Toasts& toasts, std::shared_ptr<Desktop> desktop, Engine engine,
               ConversationMoves& moves, const Settings& settings, QObject* parent = nullptr);

  // Leaves a mailing list by the best way its stored List-Unsubscribe value
  // offers: the one-click request (off the main thread; its answer is
  // dropped once this is gone), a mail through the outbox (only with an
  // engine), else the web page. `name` is for the toasts. Each outcome is a
  // toast; success records the sender.
  void unsubscribe(const std::string& listUnsubscribe, const std::string& accountID, const std::string& name,
                   const std::string& email);
  // Adds "<account>|<email>" to unsubscribedSenders and writes the whole set.
  void recordUnsubscribed(const std::string& accountID, const std::string& email);
  const std::set<std::string>& unsubscribedSenders() const { return unsubscribedSenders_; }
  // The senders the view lists, as last loaded; empty until loaded.
  const std::vector<Subscription>& subscriptions() const { return subscriptions_; }
  // Reads the senders off the main thread (empty when the read fails) and
  // assigns them here; the last load to finish wins.
  void loadSubscriptions();
  // Archives the sender's mail in the account's inbox with an Undo toast,
  // then reloads the senders; a neutral toast when there is none, the
  // failure toast when the database refuses.
  void archiveSender(const Subscription& subscription);

 Q_SIGNALS:
  void subscriptionsChanged();
  void unsubscribedSendersChanged();

 private:
  ModelContext context_;
  Toasts& toasts_;
  std::shared_ptr<Desktop> desktop_;
  Engine engine_;
  ConversationMoves& moves_;
  std::set<std::string> unsubscribedSenders_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace quillmere
