/*
 * Collects delivery addresses for a message; the lowercased form only detects repeats, so the
 * first spelling met is the one returned, unchanged.
 */
#include "net/smtp/Email.h"

#include <algorithm>
#include <set>

#include "base/ASCII.h"

namespace quillmere {

std::vector<std::string> Email::envelopeRecipients() const {
  std::vector<std::string> result;
  std::set<std::string> seen;
  for (const auto* list : {&to, &cc, &bcc}) {
    for (const auto& mailbox : *list) {
      std::string key = asciiLowercased(mailbox.address);
      if (seen.insert(key).second) result.push_back(mailbox.address);
    }
  }
  return result;
}

}  // namespace quillmere
