#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Address.h"
#include "model/Date.h"

namespace quillmere {

// One stored message for the system search index.
struct Indexable {
  std::int64_t rowID = 0;
  std::string accountID;
  std::string threadKey;
  std::string subject;
  Address from;
  std::vector<Address> to;  // empty when the stored list does not decode
  std::string snippet;
  Date date;

  bool operator==(const Indexable&) const = default;
};

// One newly arrived unread inbox message, for notifications and rules.
struct NewMail {
  std::int64_t rowID = 0;
  std::string accountID;
  std::string threadKey;
  Address from;
  std::string subject;
  std::string snippet;
  bool isBodyLoaded = false;  // the body was fetched or is known to be unavailable
  bool isAutomated = false;
  std::vector<Address> to;  // empty when the stored list does not decode

  bool operator==(const NewMail&) const = default;
};

}  // namespace quillmere
