// The two read-only views of a parsed query: its chips and its FTS5 match.
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/ICUText.h"
#include "text/DateFormatter.h"
#include "text/SearchQuery.h"

namespace quillmere {
namespace {

// The separator goes in only once out holds text, so an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// Steps by code point, so a character outside the BMP is tested whole; its two surrogates alone
// are neither letters nor numbers.
bool hasLetterOrNumber(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    if (U_GET_GC_MASK(text.char32At(i)) & (U_GC_L_MASK | U_GC_N_MASK)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> SearchQuery::summary(const Calendar& calendar) const {
  std::vector<std::string> chips;
  for (const auto& x : from) chips.push_back("from " + x);
  for (const auto& x : to) chips.push_back("to " + x);
  for (const auto& x : subject) chips.push_back("subject " + x);
  if (hasAttachment) chips.emplace_back("with attachments");
  if (isUnread) chips.emplace_back("unread");
  if (isStarred) chips.emplace_back("starred");
  if (role) chips.push_back("in " + std::string(rawValue(*role)));
  if (account) chips.push_back("account " + *account);
  // The range stops short of before: midnight on 3 and 10 March gives "Mar 3 – Mar 9" in en_US,
  // while a lone before names the 10th itself, as the limit.
  if (before || after) {
    DateFormatter dayAndMonth(calendar, "MMMd");
    if (before && after) {
      // The last second inside the range names its last day.
      chips.push_back(dayAndMonth.string(*after) + " \u2013 " + dayAndMonth.string(before->adding(-1)));
    } else if (before) {
      chips.push_back("before " + dayAndMonth.string(*before));
    } else {
      chips.push_back("since " + dayAndMonth.string(*after));
    }
  }
  if (!terms.empty()) chips.push_back("\u201C" + joined(terms, " ") + "\u201D");
  return chips;
}

std::optional<std::string> SearchQuery::ftsPhrase(std::string_view text) {
  auto unicode = Unicode::fromUTF8(text);
  // A quote left in would close the FTS5 phrase early. It becomes a space, not nothing, so the
  // words on either side stay apart.
  unicode.findAndReplace(icu::UnicodeString(u'"'), icu::UnicodeString(u' '));
  // FTS5 reads its expression as a C string: a NUL would end it mid-phrase.
  unicode.findAndReplace(icu::UnicodeString(static_cast<UChar>(0)), icu::UnicodeString());
  // Trimming comes after the replacements, so spaces made from outer quotes go too: say "hi" ends
  // as say, two spaces, hi.
  int32_t start = 0, end = unicode.length();
  auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (start < end && isBlank(unicode[start])) ++start;
  while (end > start && isBlank(unicode[end - 1])) --end;
  icu::UnicodeString trimmed(unicode, start, end - start);
  if (!hasLetterOrNumber(trimmed)) return std::nullopt;
  // The star stands outside the quotes, where FTS5 takes it as a prefix mark on the last token:
  // "budget" * also finds budgets.
  return "\"" + Unicode::toUTF8(trimmed) + "\" *";
}

std::optional<std::string> SearchQuery::ftsMatch() const {
  std::vector<std::string> parts;
  // The column text is an FTS5 column filter; an empty one leaves the phrase free to match in any
  // indexed column. Entries without a usable phrase are skipped.
  auto add = [&](const std::vector<std::string>& entries, std::string_view column) {
    for (const auto& entry : entries) {
      if (auto phrase = ftsPhrase(entry)) parts.push_back(std::string(column) + *phrase);
    }
  };
  add(terms, "");
  add(from, "sender : ");
  add(to, "recipients : ");
  add(subject, "subject : ");
  if (parts.empty()) return std::nullopt;
  return joined(parts, " AND ");
}

}  // namespace quillmere
