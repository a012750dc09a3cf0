#pragma once

#include <map>
#include <string>

#include "model/FolderRole.h"
#include "store/ThreadQuery.h"

namespace quillmere {

// The mailbox badges. Unread counts count conversations; snoozed and drafts
// count message rows. A plain value; the default is the value before the
// first computation.
struct MailboxCounts {
  // Unread inbox conversations by the people rule; both keys after a computation.
  std::map<MailCategory, int> inboxUnreadByCategory;
  // inbox and junk: unread conversations (absent at 0); drafts: draft rows
  // (absent when there is no drafts folder).
  std::map<FolderRole, int> unreadByRole;
  // Unread inbox conversations per account, every account whatever the filter.
  std::map<std::string, int> inboxUnreadByAccount;
  // Messages snoozed into the future, in every account.
  int snoozed = 0;
  // Follow-up reminders due at or before the moment.
  int followUpsDue = 0;

  bool operator==(const MailboxCounts&) const = default;
};

}  // namespace quillmere
