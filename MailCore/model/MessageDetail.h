#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Address.h"
#include "model/AttachmentInfo.h"
#include "model/Date.h"
#include "model/FolderRole.h"

namespace quillmere {

// One stored message as the reader shows it, built only by the store. A plain
// value identified by id; equality over all fields. It has no JSON form.
struct MessageDetail {
  std::int64_t id = 0;  // the message's row id in the store
  std::string accountID;
  FolderRole folderRole = FolderRole::other;
  std::string messageID;                // the Message-ID header value
  std::vector<std::string> references;  // Message-IDs of its References header
  std::string subject;
  Address from;
  std::vector<Address> to;
  std::vector<Address> cc;
  std::string replyTo;  // empty when there is none
  Date date;
  bool isUnread = false;
  bool isStarred = false;
  bool isBodyLoaded = false;
  std::string text;  // plain-text body; empty while not loaded
  std::string html;  // HTML body; empty when there is none
  std::vector<AttachmentInfo> attachments;
  std::string listUnsubscribe;  // the stored List-Unsubscribe value, empty when none

  bool operator==(const MessageDetail&) const = default;
};

}  // namespace quillmere
