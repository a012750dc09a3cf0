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

  // The text after the summary label at the start of line (maybe empty);
  // absent when the line does not start with one. line is well-formed UTF-8.
  std::optional<std::string> summaryText(std::string_view line);
  // The item line's parts; absent when the line is no item line.
  std::optional<Item> item(std::string_view line);

  // The same, always by the patterns.
  std::optional<std::string> summaryTextByPattern(std::string_view line);
  std::optional<Item> itemByPattern(std::string_view line);

 private:
  std::unique_ptr<icu::RegexMatcher> summary_;
  std::unique_ptr<icu::RegexMatcher> item_;
};

}  // namespace quillmere
