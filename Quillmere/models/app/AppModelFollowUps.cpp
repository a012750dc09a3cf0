// Pins and follow-up reminders: local to the database, never sent to the
// server, so nothing here nudges the engine.
#include "models/app/AppLog.h"
#include "models/app/AppModel.h"
#include "models/app/DateTexts.h"
#include "models/app/MailNotifications.h"

namespace quillmere {

namespace {

constexpr double kFollowUpCheckSpacing = 30;  // seconds between unforced checks

}  // namespace

void AppModel::togglePin(const ThreadSummary& thread) {
  bool wasPinned = pinnedIDs_.contains(thread.id());
  try {
    store_->setPinned(!wasPinned, thread.accountID, thread.threadKey);
  } catch (const std::exception&) {
    // Confirming a pin the store never took would leave the list and the
    // toast disagreeing.
    showFailure(wasPinned ? "Couldn't unpin this conversation." : "Couldn't pin this conversation.");
    return;
  }
  if (wasPinned) {
    showToast("Unpinned", "pin.slash.fill", Tone::neutral);
  } else {
    showToast("Pinned to the top", "pin.fill", Tone::neutral);
  }
}

std::optional<FollowUp> AppModel::followUp(const ThreadSummary& thread) const {
  for (const auto& followUp : followUps_)
    if (followUp.accountID == thread.accountID && followUp.threadKey == thread.threadKey) return followUp;
  return std::nullopt;
}

void AppModel::setFollowUp(const ThreadSummary& thread, FollowUpOption option) {
  auto latest = std::find_if(messages_.rbegin(), messages_.rend(),
                             [](const MessageDetail& m) { return m.folderRole != FolderRole::drafts; });
  if (latest == messages_.rend() || latest->messageID.empty()) return;
  Date now = this->now();
  Calendar calendar = this->calendar();
  Date when = remindAt(option, now, calendar);
  try {
    store_->setFollowUp(thread.accountID, latest->messageID, when);
  } catch (const std::exception&) {
    showFailure("Couldn't set a reminder on this conversation.");
    return;
  }
  reloadFollowUps();
  showToast("I'll remind you " + formatTimestamp(when, now, calendar) + " if there's no reply", "bell.fill",
            Tone::accent);
}

void AppModel::cancelFollowUp(const ThreadSummary& thread) {
  write("Couldn't cancel this reminder.", [&] { store_->removeFollowUps(thread.accountID, thread.threadKey); });
  reloadFollowUps();
}

void AppModel::checkFollowUps(bool force) {
  if (!force && now().secondsSince(lastFollowUpCheck_) <= kFollowUpCheckSpacing) return;
  lastFollowUpCheck_ = now();
  reloadFollowUps();

  Date now = this->now();
  for (const auto& followUp : std::vector<FollowUp>(followUps_)) {
    if (!followUp.threadKey) continue;  // its message is no longer stored
    bool waiting = true;
    try {
      waiting = store_->isAwaitingReply(followUp.accountID, *followUp.threadKey);
    } catch (const std::exception& error) {
      // Unknown: keep the reminder.
      appLog().error("Couldn't read whether a conversation was answered: %s", error.what());
    }
    if (!waiting) {
      try {
        store_->removeFollowUp(followUp.accountID, followUp.messageID);
      } catch (const std::exception& error) {
        // The next check tries again.
        appLog().error("Couldn't remove an answered reminder: %s", error.what());
      }
      continue;
    }
    if (followUp.remindAt > now || followUp.isNotified) continue;
    try {
      store_->markFollowUpNotified(followUp.accountID, followUp.messageID);
    } catch (const std::exception& error) {
      // The reminder is still due: better shown again than never.
      appLog().error("Couldn't mark a reminder as shown: %s", error.what());
    }
    std::string name = "them";
    std::string subject;
    try {
      auto messages = store_->messages(followUp.accountID, *followUp.threadKey, false);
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
