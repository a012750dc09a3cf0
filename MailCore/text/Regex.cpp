/*
 * Compiles ICU patterns and replaces their matches, reporting failure through a null pattern or
 * unchanged text rather than an error.
 */
#include "text/Regex.h"

#include <string>

namespace quillmere::Regex {

std::unique_ptr<const icu::RegexPattern> compile(std::string_view pattern, uint32_t flags) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(Unicode::fromUTF8(pattern), flags, parseError, status));
  if (U_FAILURE(status)) return nullptr;
  return compiled;
}

icu::UnicodeString replacingAll(const icu::RegexPattern* pattern, const icu::UnicodeString& text,
                                const icu::UnicodeString& replacement) {
  // A failed compile() can be passed straight in and changes nothing.
  if (!pattern) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  if (U_FAILURE(status)) return text;
  icu::UnicodeString result(text.length(), UChar32(0), 0);
  int32_t copiedUpTo = 0;
  bool replaced = false;
  while (matcher->find(status) && U_SUCCESS(status)) {
    int32_t start = matcher->start(status);
    int32_t end = matcher->end(status);
    if (U_FAILURE(status)) break;
    result.append(text, copiedUpTo, start - copiedUpTo);
    // Appended literally, so "$1" in the replacement is not expanded to a group.
    result.append(replacement);
    copiedUpTo = end;
    replaced = true;
  }
  // A failure midway drops the partial result and returns the whole original.
  if (U_FAILURE(status) || !replaced) return text;
  result.append(text, copiedUpTo, text.length() - copiedUpTo);
  return result;
}

}  // namespace quillmere::Regex
