/*
 * Cuts the user's own text from the top of a sent message and returns it only if its length is
 * suitable. fromSentText unifies line ends, copies lines until endsOwnText stops it, then trims
 * the result and counts its characters.
 */
#include "store/WritingSample.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "base/Unicode.h"

namespace quillmere::WritingSample {
namespace {

constexpr size_t kMinCharacters = 60;
constexpr size_t kMaxCharacters = 1200;

std::string_view trimSpacesAndTabs(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = line.find_last_not_of(" \t");
  return line.substr(start, end - start + 1);
}

// Trims Unicode white space (line breaks included) from both ends.
std::string_view trimWhiteSpace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // U8_NEXT gives a negative value for malformed UTF-8, which ends the trimming and leaves those
    // bytes in the text.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Where the user's own text ends: quotes, signatures, forwarded headers and
// reply attributions ("On Monday, Ann <ann@x> wrote:").
bool endsOwnText(std::string_view t) {
  // The caller has trimmed the line, so the usual signature line "-- " arrives as "--".
  if (t.starts_with(">") || t == "--" || t.starts_with("From: ") || t.starts_with("-----")) return true;
  return t.starts_with("On ") &&
         (t.ends_with("wrote:") || t.find(" at ") != std::string_view::npos || t.find('<') != std::string_view::npos);
}

}  // namespace

std::optional<std::string> fromSentText(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a \r directly before \n is dropped; a lone one stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalized += text[i];
  }
  std::string own;
  size_t start = 0;
  bool first = true;
  // `<=` lets an empty last line through after a final \n; `start` then becomes size + 1, which
  // ends the loop.
  while (start <= normalized.size()) {
    size_t end = normalized.find('\n', start);
    if (end == std::string::npos) end = normalized.size();
    std::string_view line(normalized.data() + start, end - start);
    if (endsOwnText(trimSpacesAndTabs(line))) break;
    if (!first) own += '\n';
    own += line;
    first = false;
    start = end + 1;
  }
  auto sample = trimWhiteSpace(own);
  auto characters = Unicode::characterCount(sample);
  // Checked after trimming, so blanks at the ends cannot lift a short text to 60.
  if (characters < kMinCharacters || characters > kMaxCharacters) return std::nullopt;
  return std::string(sample);
}

}  // namespace quillmere::WritingSample
