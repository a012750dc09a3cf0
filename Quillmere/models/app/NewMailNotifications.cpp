#include "models/app/NewMailNotifications.h"

#include "models/app/MailNotifications.h"
#include "models/app/NewInboxMail.h"
#include "models/app/Preferences.h"

namespace quillmere {

namespace {

// A message without its body is announced anyway once it has waited longer
// than this for the body.
constexpr double kBodyWait = 15;

}  // namespace

NewMailNotifications::NewMailNotifications(ModelContext context, Date launchedAt, AccountName accountName,
                                           std::shared_ptr<MailNotifications> notifications)
    : context_(std::move(context)),
      launchedAt_(launchedAt),
      accountName_(std::move(accountName)),
      notifications_(std::move(notifications)) {}

void NewMailNotifications::notifyNewMail() {
  if (!Preferences::notificationsEnabled()) return;
  auto read = newInboxMail(*context_.store(), notifyMarker_, launchedAt_);
  if (!read) return;
  const auto& arrived = *read;

  Date now = context_.clock();
  bool peopleOnly = Preferences::notifyPeopleOnly();
  for (const auto& mail : arrived) {
    if (notified_.contains(mail.rowID)) continue;
    if (peopleOnly && mail.isAutomated) {
      notified_.insert(mail.rowID);
      continue;
    }
    Date firstSeen = waitingSince_.try_emplace(mail.rowID, now).first->second;
    if (!mail.isBodyLoaded && now.secondsSince(firstSeen) <= kBodyWait) continue;
    notified_.insert(mail.rowID);
    waitingSince_.erase(mail.rowID);
    notifications_->postNewMail(mail, accountName_(mail.accountID));
  }

  // The read takes the 50 lowest rows above the marker. Rows handled for
  // good would otherwise fill it for as long as they stay unread, and
  // newer mail would never be looked at: move the marker past the leading
  // ones. Every row still waiting stays above it.
  for (const auto& mail : arrived) {
    if (!notified_.contains(mail.rowID)) break;
    notifyMarker_ = mail.rowID;
  }
}

}  // namespace quillmere
