// The row of one-click actions for the open conversation, and replying to a
// conversation from outside the reader.
#include <set>

#include <QPointer>

#include "base/Unicode.h"
#include "models/app/AppModel.h"
#include "models/app/EventSuggestion.h"
#include "text/Unsubscribe.h"

namespace quillmere {

// Builds the action row from who wrote last, which engines are available and what the last message
// holds, and opens a reply from elsewhere once a conversation has loaded. The row is computed
// afresh on each call, in a fixed order: reply or draft, calendar, follow-up or to-do,
// unsubscribe. The actions run later, so they copy the data they need and hold the model through a
// QPointer, doing nothing once it is gone. With no messages loaded, the last writer counts as
// someone else.
std::vector<SuggestedAction> AppModel::suggestedActions(const ThreadSummary& thread, const MailAI::Engines& engines) {
  std::set<std::string> ownAddresses;
  for (const auto& account : accounts_) {
    for (const auto& address : account.sendingAddresses()) ownAddresses.insert(Unicode::lowercased(address));
  }
  const MessageDetail* last = nullptr;
  // Walks back from the newest message past drafts, so an unsent reply doesn't count as the last
  // word. With only drafts, last stays null.
  for (auto it = messages().rbegin(); it != messages().rend(); ++it) {
    if (it->folderRole != FolderRole::drafts) {
      last = &*it;
      break;
    }
  }
  const bool lastIsOwn = last && ownAddresses.contains(Unicode::lowercased(last->from.email));

  QPointer<AppModel> self(this);
  std::vector<SuggestedAction> actions;
  if (!lastIsOwn) {
    if (MailAI::unavailableMessage(engines)) {
      actions.push_back({"reply", "Reply", "arrowshape.turn.up.left", false, [self] {
                           if (self) self->reply(false);
                         }});
    } else {
      actions.push_back({"draft", "Draft a reply", "sparkles", true, [self] {
                           if (self) self->draftReply();
                         }});
    }
  }
  if (auto suggestion = eventSuggestion()) {
    actions.push_back({"calendar", "Add " + dateText(*suggestion, calendar()) + " to Calendar",
                       "calendar.badge.plus", false, [self, thread, suggestion = *suggestion] {
                         if (self) self->addToCalendar(thread, suggestion.date, suggestion.hasTime);
                       }});
  }
  if (lastIsOwn) {
    // With a follow-up already set, a conversation whose last message is the user's own gets
    // neither a reminder nor a to-do.
    if (!followUp(thread)) {
      actions.push_back({"remind", "Remind me in 3 days if no reply", "bell", false, [self, thread] {
                           if (self) self->setFollowUp(thread, FollowUpOption::threeDays);
                         }});
    }
  } else {
    actions.push_back({"todo", "Add to Reminders", "checklist", false, [self, thread] {
                         if (self) self->addToReminders(thread);
                       }});
  }
  if (last && Unsubscribe::parse(last->listUnsubscribe).isAvailable()) {
    const std::string name = last->from.displayName();
    actions.push_back({"unsubscribe", "Unsubscribe from " + name, "hand.raised", false,
                       [self, listUnsubscribe = last->listUnsubscribe, accountID = last->accountID, name,
                        email = last->from.email] {
                         if (self) self->unsubscribe(listUnsubscribe, accountID, name, email);
                       }});
  }
  return actions;
}

void AppModel::reply(const ThreadSummary& thread) {
  open(thread);
  QPointer<AppModel> self(this);
  waitUntil(
      kReplyWait,
      [self, id = thread.id()] {
        // The id is compared as well, because another conversation may be opened during the wait
        // and its messages must not start this reply.
        return self && self->openThread() && self->openThread()->id() == id && !self->messages().empty();
      },
      [self](bool held) {
        if (held && self) self->reply(false);
      });
}

}  // namespace quillmere
