#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/Calendar.h"
#include "text/SearchQuery.h"

namespace quillmere {

// The row under the search field: chips that spell out how the search text
// was understood, and operator words the query does not use yet. Pure.
namespace SearchHints {

// The field's grey sample query.
inline constexpr std::string_view kPrompt = "Search, like \u201Cpdf from sam last week\u201D";

// The query's summary, except that free words alone give no chips.
std::vector<std::string> chips(const SearchQuery& query, const Calendar& calendar);
// In order, those the query lacks: "from ", "with attachments", "unread",
// "this week" and "last month" (neither without any date), "in sent".
std::vector<std::string> hints(const SearchQuery& query);
// "from …" for a hint ending with a blank, else "+ with attachments".
std::string hintLabel(std::string_view hint);
// "Add <hint> to the search".
std::string hintHelp(std::string_view hint);

// The search text after adding the hint: the text trimmed of blanks and
// tabs at both ends, one blank and the hint (the hint alone for an empty
// text); `focusesField` for a hint that wants more typing after it.
struct Insertion {
  std::string text;
  bool focusesField = false;
};
Insertion insert(std::string_view searchText, std::string_view hint);

}  // namespace SearchHints
}  // namespace quillmere
