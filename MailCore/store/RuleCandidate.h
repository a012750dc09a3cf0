#pragma once

#include <cstdint>

#include "text/MailRule.h"

namespace quillmere {

// A stored inbox message in the shape rules are tested on, with its row id
// for the actions that follow a match.
struct RuleCandidate {
  std::int64_t rowID = 0;
  MailRule::Mail mail;
};

}  // namespace quillmere
