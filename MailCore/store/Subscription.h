#pragma once

#include <cstdint>
#include <string>

#include "model/Date.h"

namespace quillmere {

// One mailing-list sender of one account, as the subscriptions view lists
// it. Equality over all fields.
struct Subscription {
  std::string accountID;
  std::string name;   // the greatest of the names its messages carry
  std::string email;  // exactly as stored
  std::int64_t count = 0;
  std::int64_t unread = 0;
  Date latest;
  // The newest non-empty List-Unsubscribe value of the sender in the account.
  std::string listUnsubscribe;
  // The first recipient of the sender's newest message: the user's address
  // the list writes to; empty when unknown.
  std::string toEmail;

  std::string id() const { return accountID + "|" + email; }

  bool operator==(const Subscription&) const = default;
};

}  // namespace quillmere
