#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// Reads one line of the assistant's reply format: the summary label
// ("**SUMMARY:** ") and the item line ("<number> | <tag> | <note>"). The
// patterns below are the format's definition; a line of printable ASCII
// (tabs allowed) is read by hand instead, with the same result, as most lines
// a model writes are. One reader per parse; not shared between threads.
class AnswerLine {
 public:
  // An item line's parts as the pattern's groups give them.
  struct Item {
    std::string number;  // one or two digits, maybe not ASCII ones
    std::string tag;
    std::string note;
    bool operator==(const Item&) const = default;
  };

  // The summary pattern ignores case. Its quantifiers are possessive: they
  // match what greedy ones do (the next character can be neither a space nor
  // an asterisk), but a line of a million non-breaking spaces no longer takes
  // quadratic time.
  static constexpr std::string_view kSummaryPattern = "^\\s*+\\**+\\s*+summary\\s*+\\**+\\s*+[:\\-\\x{2013}]\\s*";
  static constexpr std::string_view kItemPattern =
      "^\\s*(?:[-•*]\\s*)?\\[?(\\d{1,2})\\]?\\s*[|:\\x{2013}\\x{2014}-]\\s*([A-Za-z][A-Za-z ()/,]{0,40}?)\\s*"
      "[|:\\x{2013}\\x{2014}-]\\s*(.*)$";

  AnswerLine();
  ~AnswerLine();

  // Where the summary text starts in line (UTF-16 offset), after the label;
  // absent when the line does not start with one. utf8 is the same line in
  // UTF-8.
  std::optional<int32_t> summaryStart(const icu::UnicodeString& line, std::string_view utf8);
  // The item line's parts; absent when the line is no item line.
  std::optional<Item> item(const icu::UnicodeString& line, std::string_view utf8);

  // The same, always by the patterns.
  std::optional<int32_t> summaryStartByPattern(const icu::UnicodeString& line);
  std::optional<Item> itemByPattern(const icu::UnicodeString& line);

 private:
  std::unique_ptr<icu::RegexMatcher> summary_;
  std::unique_ptr<icu::RegexMatcher> item_;
};

}  // namespace quillmere
