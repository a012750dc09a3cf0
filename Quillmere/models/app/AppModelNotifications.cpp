// What follows every applied snapshot outside demo mode, and the new-mail
// notifications among it.
#include "models/app/AppModel.h"
#include "models/app/MailNotifications.h"
#include "models/app/Preferences.h"
#include "models/app/SpotlightIndexer.h"

namespace quillmere {

namespace {

// A message without its body is announced anyway once it has waited longer
// than this for the body.
constexpr double kBodyWait = 15;

}  // namespace

void AppModel::afterSnapshot() {
  applyRulesToNewMail();
  checkFollowUps(false);
  notifyNewMail();
  spotlightIndexer_->run(store_);
}

std::optional<std::vector<NewMail>> AppModel::newInboxMail(std::optional<std::int64_t>& marker) {
  if (!marker) {
    try {
      marker = store_->largestMessageID();
    } catch (const std::exception&) {
      marker = 0;
    }
  }
  try {
    return store_->newInboxMail(*marker, launchedAt_.adding(-kNewMailWindow));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void AppModel::notifyNewMail() {
  if (!Preferences::notificationsEnabled()) return;
  auto read = newInboxMail(notifyMarker_);
  if (!read) return;
  const auto& arrived = *read;

  Date now = this->now();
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
    auto account = this->account(mail.accountID);
    notifications_->postNewMail(mail, account ? std::optional(account->name) : std::nullopt);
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
