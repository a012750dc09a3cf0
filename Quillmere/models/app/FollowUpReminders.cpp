/*
 * Keeps an in-memory list of follow-up reminders in step with the store. Setting and cancelling
 * write to the store first, then read the whole list back, so the list is not patched by hand. The
 * periodic check walks a copy of the list, drops answered reminders, marks the due ones and hands
 * them to the notifications, then reads the list again. It catches store errors step by step, so
 * trouble with one reminder does not stop the others.
 */
#include "models/app/FollowUpReminders.h"

#include <algorithm>

#include "models/base/AppLog.h"
#include "models/base/Assign.h"
#include "models/base/DateTexts.h"
#include "models/app/MailNotifications.h"
#include "models/app/Toasts.h"
#include "store/Store.h"

namespace quillmere {

namespace {

constexpr double kFollowUpCheckSpacing = 30;  // seconds between unforced checks

}  // namespace

FollowUpReminders::FollowUpReminders(ModelContext context, Toasts& toasts,
                                     std::shared_ptr<MailNotifications> notifications, OpenMessages openMessages,
                                     QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      toasts_(toasts),
      notifications_(std::move(notifications)),
      openMessages_(std::move(openMessages)) {}

void FollowUpReminders::reloadFollowUps() {
  std::vector<FollowUp> read;
  try {
    read = context_.store()->followUps();
  } catch (const std::exception& error) {
    appLog().error("Couldn't read the follow-up reminders: %s", error.what());
  }
  if (assign(followUps_, std::move(read))) Q_EMIT followUpsChanged();
}

std::optional<FollowUp> FollowUpReminders::followUp(const ThreadSummary& thread) const {
  // A reminder whose own thread key is empty does not match a conversation that has one.
  for (const auto& followUp : followUps_)
    if (followUp.accountID == thread.accountID && followUp.threadKey == thread.threadKey) return followUp;
  return std::nullopt;
}

void FollowUpReminders::setFollowUp(const ThreadSummary& thread, FollowUpOption option) {
  const auto& messages = openMessages_();
  // Searches from the back, where the newest message is: with received, sent and draft in that
  // order, the sent one is chosen.
  auto latest = std::find_if(messages.rbegin(), messages.rend(),
                             [](const MessageDetail& m) { return m.folderRole != FolderRole::drafts; });
  if (latest == messages.rend() || latest->messageID.empty()) return;
  // One reading of the clock serves both the stored date and the toast's wording, so the two
  // agree.
  Date now = context_.clock();
  Calendar calendar = context_.calendar();
  Date when = remindAt(option, now, calendar);
  if (!toasts_.write("Couldn't set a reminder on this conversation.",
                     [&] { context_.store()->setFollowUp(thread.accountID, latest->messageID, when); }))
    return;
  reloadFollowUps();
  toasts_.show("I'll remind you " + formatTimestamp(when, now, calendar) + " if there's no reply", "bell.fill",
               Tone::accent);
}

void FollowUpReminders::cancelFollowUp(const ThreadSummary& thread) {
  toasts_.write("Couldn't cancel this reminder.",
                [&] { context_.store()->removeFollowUps(thread.accountID, thread.threadKey); });
  // Runs even after a failed write, so the list shows what the store really holds.
  reloadFollowUps();
}

void FollowUpReminders::checkFollowUps(bool force) {
  // At exactly 30 seconds the check is still skipped; at 30.5 it runs. The starting value in the
  // distant past lets the first check through.
  if (!force && context_.clock().secondsSince(lastFollowUpCheck_) <= kFollowUpCheckSpacing) return;
  // Recorded before the work, so a forced check or one that meets errors also starts a new 30
  // seconds.
  lastFollowUpCheck_ = context_.clock();
  reloadFollowUps();

  Date now = context_.clock();
  // A copy, so replacing followUps_ during the loop could not invalidate the iteration.
  for (const auto& followUp : std::vector<FollowUp>(followUps_)) {
    if (!followUp.threadKey) continue;  // its message is no longer stored
    bool waiting = true;
    try {
      waiting = context_.store()->isAwaitingReply(followUp.accountID, *followUp.threadKey);
    } catch (const std::exception& error) {
      // Unknown: keep the reminder.
      appLog().error("Couldn't read whether a conversation was answered: %s", error.what());
    }
    // Comes before the due date is looked at, so an answered conversation loses its reminder even
    // when that lies in the future.
    if (!waiting) {
      try {
        context_.store()->removeFollowUp(followUp.accountID, followUp.messageID);
      } catch (const std::exception& error) {
        // The next check tries again.
        appLog().error("Couldn't remove an answered reminder: %s", error.what());
      }
      continue;
    }
    // A reminder whose time equals now is already due.
    if (followUp.remindAt > now || followUp.isNotified) continue;
    try {
      // Marked before it is posted, so once this write works later checks pass the reminder over.
      context_.store()->markFollowUpNotified(followUp.accountID, followUp.messageID);
    } catch (const std::exception& error) {
      // The reminder is still due: better shown again than never.
      appLog().error("Couldn't mark a reminder as shown: %s", error.what());
    }
    std::string name = "them";
    std::string subject;
    try {
      auto messages = context_.store()->messages(followUp.accountID, *followUp.threadKey, false);
      if (!messages.empty()) {
        subject = messages.back().subject;
        if (!messages.back().to.empty()) name = messages.back().to.front().displayName();
      }
    } catch (const std::exception& error) {
      // The reminder still goes out, naming "them" without a subject.
      appLog().error("Couldn't read a reminder's conversation: %s", error.what());
    }
    notifications_->postFollowUp(name, subject, followUp.accountID, *followUp.threadKey);
  }
  reloadFollowUps();
}

}  // namespace quillmere
