/*
 * Slides a four-byte window over the text, joins hits that overlap or touch into one stretch, and
 * puts a single mark in place of each stretch. Hits are looked up in `matched`, but what is copied
 * out comes from `text`, so the remaining words keep their letter case.
 */
#include "platform/SecretRuns.h"

#include <algorithm>

namespace quillmere {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

std::string SecretRuns::redacted(const std::string& text, std::string_view matched,
                                 const std::function<bool(uint32_t)>& isSecret) {
  if (text.size() < kLength || matched.size() != text.size()) return text;
  std::string redacted;
  size_t done = 0;       // text before this is in `redacted`
  size_t stretchEnd = 0; // end of the stretch being found, 0 when none
  size_t stretchBegin = 0;
  auto flush = [&] {
    size_t begin = stretchBegin;
    size_t end = stretchEnd;
    while (begin > done && isContinuationByte(text[begin])) --begin;
    while (end < text.size() && isContinuationByte(text[end])) ++end;
    redacted.append(text, done, begin - done);
    redacted += "<redacted>";
    done = end;
    stretchEnd = 0;
  };
  for (size_t at = 0; at + kLength <= text.size(); ++at) {
    if (!isSecret(SecretRuns::at(matched, at))) continue;
    // A hit right at the end still joins: hits at 0 and 4 make one stretch from 0 to 8, while hits
    // at 0 and 5 make two.
    if (stretchEnd != 0 && at > stretchEnd) flush();
    if (stretchEnd == 0) stretchBegin = std::max(at, done);
    stretchEnd = at + kLength;
  }
  if (stretchEnd != 0) flush();
  if (done == 0 && redacted.empty()) return text;
  redacted.append(text, std::min(done, text.size()));
  return redacted;
}

}  // namespace quillmere
