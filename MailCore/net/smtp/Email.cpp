#include "net/smtp/Email.h"

#include <algorithm>
#include <set>

namespace quillmere {

std::vector<std::string> Email::envelopeRecipients() const {
  std::vector<std::string> result;
  std::set<std::string> seen;
  for (const auto* list : {&to, &cc, &bcc}) {
    for (const auto& mailbox : *list) {
      std::string key = mailbox.address;
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
      if (seen.insert(key).second) result.push_back(mailbox.address);
    }
  }
  return result;
}

}  // namespace quillmere
