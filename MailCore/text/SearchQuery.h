#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "model/FolderRole.h"
#include "text/Calendar.h"

namespace quillmere {

// One line of search text in parsed form: operator filters (from:anna,
// is:unread, before:2024-03-01, in:trash), a few English phrases ("unread",
// "from anna", "last week", "in march") and the free terms left for the
// full-text index. A plain value; every function here is pure and may be
// called from any thread.
struct SearchQuery {
  // A word or quoted phrase of the search text, without its quote marks.
  struct Token {
    std::string text;
    bool quoted = false;
    bool operator==(const Token&) const = default;
  };

  std::vector<std::string> terms;    // free words and phrases, as typed
  std::vector<std::string> from;     // sender filters, as typed
  std::vector<std::string> to;       // recipient filters, as typed
  std::vector<std::string> subject;  // subject filters, as typed
  bool hasAttachment = false;
  bool isUnread = false;
  bool isStarred = false;
  std::optional<Date> before;  // keep messages dated strictly before
  std::optional<Date> after;   // keep messages dated at or after
  std::optional<FolderRole> role;
  std::optional<std::string> account;  // matched against account names and addresses

  bool operator==(const SearchQuery&) const = default;

  // True exactly when the query equals the empty query.
  bool isEmpty() const;

  // Never fails: text it cannot interpret stays as free terms. Dates are
  // computed in calendar, relative to now.
  static SearchQuery parse(std::string_view text, Date now, const Calendar& calendar);

  // Splits at white space outside double quotes. Invalid UTF-8 reads as U+FFFD.
  static std::vector<Token> tokenize(std::string_view text);

  // The value of a before:/after:/since: operator: "today", "yesterday",
  // "3d", "2w", "6m", "1y", or year-month-day with "-" or "/".
  static std::optional<Date> parseDate(std::string_view value, Date now, const Calendar& calendar);

  // The phrase pass over the tokens that were not operators.
  void applyNaturalLanguage(const std::vector<Token>& tokens, Date now, const Calendar& calendar);

  // The operators, for recognising one whose value is not typed yet.
  static constexpr std::array<std::string_view, 10> operators = {
      "from:", "to:", "subject:", "has:attachment", "is:unread", "is:starred", "before:", "after:", "in:", "account:"};

  // Word tables, built once on first use. Lookups take a lowercased word.
  using WordSet = std::set<std::string, std::less<>>;
  static const WordSet& fillerWords();
  static const WordSet& attachmentWords();
  static const WordSet& nonNameWords();

  static std::optional<Calendar::Unit> calendarUnit(std::string_view word);
  static std::optional<int> monthNumber(std::string_view word);
  // 1...999 written in digits, else a number word ("one" ... "ten", "a").
  static std::optional<int> smallNumber(std::string_view word);
  static std::optional<FolderRole> folderRole(std::string_view word);
  static bool isNameWord(std::string_view word);

  // The chips that show how the query was understood, in display order.
  // Dates are written in the calendar's locale and zone ("Mar 3" or "3 Mar");
  // without a calendar, in the user's current one.
  std::vector<std::string> summary(const Calendar& calendar) const;
  std::vector<std::string> summary() const { return summary(Calendar::current()); }

  // The FTS5 expression for the message_fts table over the terms and the
  // sender, recipient and subject filters, joined with AND; absent when none
  // of them holds a letter or digit. Always a valid expression.
  std::optional<std::string> ftsMatch() const;

  // One search string as an FTS5 prefix phrase: "text" *. Double quotes
  // become blanks and NUL characters are dropped (FTS5 would read the NUL as
  // the end of the expression); absent without a letter or digit.
  static std::optional<std::string> ftsPhrase(std::string_view text);
};

}  // namespace quillmere
