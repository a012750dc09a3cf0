/*
 * Decodes percent escapes in one loop behind two entry points, a strict one that gives up at the
 * first broken escape and a lenient one that keeps its "%" and reads on.
 */
#include "base/PercentCoding.h"

namespace quillmere {
namespace {

// Decodes `text`; a broken escape fails, or with `keepBroken` stays as written.
std::optional<std::string> decode(std::string_view text, bool plusAsSpace, bool keepBroken) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plusAsSpace) {
      out += ' ';
      continue;
    }
    if (c != '%') {
      out += c;
      continue;
    }
    // Both digits must lie inside the text, so "%4" gives -1 without reading past the end.
    int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      if (!keepBroken) return std::nullopt;
      out += c;
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text, bool plusAsSpace) {
  return decode(text, plusAsSpace, false);
}

// Dereferencing is sound: with keepBroken set, the loop has no path that returns nullopt.
std::string percentDecodedLeniently(std::string_view text) { return *decode(text, false, true); }

}  // namespace quillmere
