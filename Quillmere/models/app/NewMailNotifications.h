#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "models/app/ModelContext.h"

namespace quillmere {

class MailNotifications;

// Announces unread inbox mail that arrived since the first pass, once each.
// Main thread only.
class NewMailNotifications {
 public:
  // The account's name for a notification's title; absent when unknown.
  using AccountName = std::function<std::optional<std::string>(const std::string& accountID)>;

  NewMailNotifications(ModelContext context, Date launchedAt, AccountName accountName,
                       std::shared_ptr<MailNotifications> notifications);

  // One pass: mail whose body is there is announced at once, else on the
  // first pass more than 15 seconds after it was first seen.
  void notifyNewMail();
  MailNotifications& notifications() const { return *notifications_; }
  // The highest row id looked at for good.
  const std::optional<std::int64_t>& notifyMarker() const { return notifyMarker_; }

 private:
  ModelContext context_;
  Date launchedAt_;
  AccountName accountName_;
  std::shared_ptr<MailNotifications> notifications_;
  std::optional<std::int64_t> notifyMarker_;
  std::set<std::int64_t> notified_;            // rows announced, or skipped for good
  std::map<std::int64_t, Date> waitingSince_;  // when each row waiting for its body was first seen
};

}  // namespace quillmere
