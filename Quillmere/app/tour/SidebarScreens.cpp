// The sidebar: one or two accounts, its sections, folders (long names
// too), the outbox's cards, and each mailbox chosen.
#include "app/tour/Tour.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

#include "app/QuillmereApp.h"
#include "model/OutgoingMessage.h"

namespace quillmere::tour {

namespace {

// The common part of the outbox samples. Callers add the subject and, where wanted, the scheduled
// time.
OutgoingMessage outgoingToPriya() {
  OutgoingMessage message;
  message.accountID = "demo-work";
  message.to = {Address{"Priya Shah", "priya@northwindlabs.com"}};
  message.text = "Here they are.";
  return message;
}

// A message the server refused for good: the "Not sent" card.
void addFailedSend(AppModel& model) {
  OutgoingMessage message = outgoingToPriya();
  message.subject = "Re: Lease renewal";
  // The message has to be queued first, because the failure is recorded against the id that
  // queuing returns.
  auto failed = model.store()->enqueueOutgoing(message, model.now());
  model.store()->failOutgoing(failed, "The server refused the message: 552 Message size exceeds the limit of 25 MB for this account.",
                              std::nullopt);
}

// The sidebar scrolled to its end, where the outbox's cards stand whole.
QQuickWindow* sidebarAtEnd(QuillmereApp& app) {
  // Lets the list lay itself out first, since the scroll target comes from its content height.
  // Content of 900 in a list of 600 scrolls to 300, while content of 400 would give -200 and is
  // held at 0.
  settle(20);
  if (auto* list = app.mainWindow()->findChild<QQuickItem*>(QStringLiteral("sidebarList")))
    list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toDouble() - list->height()));
  settle(20);
  return app.mainWindow();
}

// Queues one message for 26 hours ahead, one without a subject for three days ahead, and the
// failed one. It only writes to the store, so the caller must await a snapshot before the sidebar
// can show them.
void addOutbox(AppModel& model) {
  OutgoingMessage message = outgoingToPriya();
  message.subject = "Quarterly numbers for Thursday";
  message.scheduledFor = model.now().adding(26 * 3600.0);
  model.store()->enqueueOutgoing(message, *message.scheduledFor);
  message.subject = "";
  message.scheduledFor = model.now().adding(3 * 86400.0);
  model.store()->enqueueOutgoing(message, *message.scheduledFor);
  addFailedSend(model);
}

}  // namespace

Screens sidebarScreens() {
  return {
      {"sidebar-one-account", true, kSidebar, [](AppModel& model) {
         // Accounts are cut to the first in the store's order. The folders go to demo-personal, so
         // that has to be the one that remains.
         keepAccounts(model, 1);
         addFolders(model, "demo-personal", {"Receipts", "Travel", "Travel/2026"});
         awaitSnapshot(model);
       }},
      {"sidebar-two-accounts", true, kSidebar, [](AppModel& model) {
         keepAccounts(model, 2);
         addFolders(model, "demo-work", {"Clients", "Projects"});
         awaitSnapshot(model);
         // The filter is set once the model knows the remaining accounts and folders, and a second
         // snapshot then applies it to the lists.
         model.setAccountFilter(std::string("demo-work"));
         awaitSnapshot(model);
       }},
      {"sidebar-more-open", true, kSidebar, [](AppModel& model) { mailbox(model, Mailbox::trash); }},
      {"sidebar-folder-selected", true, kSidebar, [](AppModel& model) {
         standardFolders(model);
         // Looked up by the folder's own name, not by the path "Clients/Northwind" it was saved
         // under.
         model.showFolder(userFolder(model, "Northwind"));
         awaitSnapshot(model);
       }},
      {"sidebar-outbox", true, kSidebar, [](AppModel& model) {
         addOutbox(model);
         awaitSnapshot(model);
       }},
      {"sidebar-long-names", true, kSidebar, [](AppModel& model) {
         keepAccounts(model, 1);
         // Hard cases for the row layout: 500 letters with no space to break at, names written as
         // escaped UTF-8 bytes, and a path with five slashes.
         addFolders(model, "demo-personal",
                    {std::string(500, 'W'), "\xD7\xA7\xD7\x91\xD7\x9C\xD7\x95\xD7\xAA \xD7\x95\xD7\x97\xD7\xA9\xD7\x91\xD7\x95\xD7\xA0\xD7\x95\xD7\xAA",
                     "Trips \xF0\x9F\x8C\x8D\xE2\x9C\x88\xEF\xB8\x8F", "A/B testing/Results/2026/Q1/Week 12"});
         awaitSnapshot(model);
       }},
      // The "Not sent" card in the whole window.
      {"sidebar-not-sent", true, 0,
       [](AppModel& model) {
         addFailedSend(model);
         awaitSnapshot(model);
       },
       sidebarAtEnd},
  };
}

Screens mailboxScreens() {
  Screens screens;
  // Goes through the enum's own list of cases, so a mailbox added there gets a screen without a
  // change here. The raw value keeps the names apart.
  for (Mailbox box : EnumCases<Mailbox>::all) {
    std::string name = "sidebar-mailbox-" + std::string(rawValue(box));
    // `box` is captured by value because the step runs after the loop has ended.
    screens.push_back({name, true, kSidebar, [box](AppModel& model) { mailbox(model, box); }});
  }
  return screens;
}

}  // namespace quillmere::tour
