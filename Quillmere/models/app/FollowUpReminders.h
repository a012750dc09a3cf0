#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "model/MessageDetail.h"
#include "model/ThreadSummary.h"
#include "models/app/ModelContext.h"
#include "models/base/SnoozeOption.h"
#include "store/FollowUp.h"

namespace quillmere {

class MailNotifications;
class Toasts;

// Follow-up reminders: local to the database, never sent to the server, so
// nothing here nudges the engine. Main thread only; `toasts` must outlive it.
class FollowUpReminders : public QObject {
  Q_OBJECT

 public:
  // The messages of the open conversation, asked afresh at each use.
  using OpenMessages = std::function<const std::vector<MessageDetail>&()>;

  FollowUpReminders(ModelContext context, Toasts& toasts, std::shared_ptr<MailNotifications> notifications,
                    OpenMessages openMessages, QObject* parent = nullptr);

  const std::vector<FollowUp>& followUps() const { return followUps_; }
  // Re-reads the follow-ups (empty when the read fails).
  void reloadFollowUps();
  // The reminder of the conversation, by account and thread key.
  std::optional<FollowUp> followUp(const ThreadSummary& thread) const;
  // Sets a reminder on the latest message of the open conversation that is
  // not a draft; nothing (and no toast) without one or without its
  // Message-ID. Callers pass the open conversation.
  void setFollowUp(const ThreadSummary& thread, FollowUpOption option);
  // Removes the conversation's reminders and reads the reminders again.
  void cancelFollowUp(const ThreadSummary& thread);
  // Removes the reminders of answered conversations and notifies due ones
  // once; without `force`, at most once in 30 seconds.
  void checkFollowUps(bool force);
  Date lastFollowUpCheck() const { return lastFollowUpCheck_; }

 Q_SIGNALS:
  void followUpsChanged();

 private:
  ModelContext context_;
  Toasts& toasts_;
  std::shared_ptr<MailNotifications> notifications_;
  OpenMessages openMessages_;
  std::vector<FollowUp> followUps_;
  Date lastFollowUpCheck_ = Date::fromReferenceDate(-63113904000);  // the distant past
};

}  // namespace quillmere
