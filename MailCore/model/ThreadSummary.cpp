/*
 * Decodes a conversation's recipients on demand and converts a summary to and from JSON. The
 * recipients stay JSON text inside the summary and in its JSON form, so reading a summary does not
 * check them. Text that is no list of addresses comes to light only when recipients() decodes it.
 */
#include "model/ThreadSummary.h"

#include "base/Sender.h"
#include "model/JSON.h"

namespace quillmere {

std::vector<Address> ThreadSummary::recipients() const {
  // Decoded anew on each call. Text that fails to decode gives the same result as "[]", so a
  // caller cannot tell a damaged list from an empty one.
  try {
    return decodeJSON<std::vector<Address>>(recipientsJSON);
  } catch (const DecodingError&) {
    return {};
  }
}

bool ThreadSummary::isAutomated() const { return Sender::isAutomated(sender.email, ""); }

void to_json(JSON& json, const ThreadSummary& thread) {
  json = JSON{{"accountID", thread.accountID},
              {"threadKey", thread.threadKey},
              {"subject", thread.subject},
              {"snippet", thread.snippet},
              {"sender", thread.sender},
              {"date", thread.date},
              {"messageCount", thread.messageCount},
              {"isUnread", thread.isUnread},
              {"isStarred", thread.isStarred},
              {"hasAttachment", thread.hasAttachment},
              {"recipientsJSON", thread.recipientsJSON}};
}

// Fields are assigned in turn, so when one throws, those before it already hold the new values;
// the keys must match those to_json writes.
void from_json(const JSON& json, ThreadSummary& thread) {
  thread.accountID = requiredField<std::string>(json, "accountID");
  thread.threadKey = requiredField<std::string>(json, "threadKey");
  thread.subject = requiredField<std::string>(json, "subject");
  thread.snippet = requiredField<std::string>(json, "snippet");
  thread.sender = requiredField<Address>(json, "sender");
  thread.date = requiredField<Date>(json, "date");
  thread.messageCount = requiredField<int>(json, "messageCount");
  thread.isUnread = requiredField<bool>(json, "isUnread");
  thread.isStarred = requiredField<bool>(json, "isStarred");
  thread.hasAttachment = requiredField<bool>(json, "hasAttachment");
  thread.recipientsJSON = requiredField<std::string>(json, "recipientsJSON");
}

}  // namespace quillmere
