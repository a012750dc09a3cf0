#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "model/Address.h"
#include "model/Date.h"

namespace quillmere {

// One conversation as a list shows it. A plain value; equality over all
// fields. The store's conversation query fills it.
struct ThreadSummary {
  std::string accountID;
  std::string threadKey;  // the conversation's key within its account
  std::string subject;
  std::string snippet;
  Address sender;  // the correspondent shown for the row
  Date date;       // of the latest message
  int messageCount = 0;
  bool isUnread = false;
  bool isStarred = false;
  bool hasAttachment = false;
  std::string recipientsJSON;  // a JSON array of Address objects

  // accountID + "|" + threadKey, nothing escaped: the conversation's identity
  // across the application.
  std::string id() const { return accountID + "|" + threadKey; }

  // recipientsJSON decoded; empty when it cannot be decoded. Never throws.
  std::vector<Address> recipients() const;

  // Whether the sender's address looks automated (no List-Unsubscribe value).
  bool isAutomated() const;

  bool operator==(const ThreadSummary&) const = default;
};

// JSON form: the 11 field names as keys, all required on reading; the
// derived values are not written.
void to_json(nlohmann::json& json, const ThreadSummary& thread);
void from_json(const nlohmann::json& json, ThreadSummary& thread);

}  // namespace quillmere
