/*
 * Works out the texts of the row under the search field from a parsed query, and the new search
 * text when a hint is picked. A hint ending in a blank is unfinished: that one mark decides both
 * its label and whether the field takes focus.
 */
#include "models/list/SearchHints.h"

#include "base/Unicode.h"

namespace quillmere::SearchHints {

std::vector<std::string> chips(const SearchQuery& query, const Calendar& calendar) {
  auto summary = query.summary(calendar);
  // Words alone were understood as typed: nothing to spell out.
  if (summary.size() == 1 && !query.terms.empty()) return {};
  // Words next to an operator keep their chip: "from:anna budget" gives two entries, so both are
  // shown.
  return summary;
}

std::vector<std::string> hints(const SearchQuery& query) {
  std::vector<std::string> hints;
  if (query.from.empty()) hints.emplace_back("from ");
  if (!query.hasAttachment) hints.emplace_back("with attachments");
  if (!query.isUnread) hints.emplace_back("unread");
  // Either bound alone counts as a date and drops both hints.
  if (!query.before && !query.after) {
    hints.emplace_back("this week");
    hints.emplace_back("last month");
  }
  if (!query.role) hints.emplace_back("in sent");
  return hints;
}

std::string hintLabel(std::string_view hint) {
  if (!hint.empty() && hint.back() == ' ') return std::string(hint) + "\u2026";
  return "+ " + std::string(hint);
}

std::string hintHelp(std::string_view hint) { return "Add " + std::string(hint) + " to the search"; }

Insertion insert(std::string_view searchText, std::string_view hint) {
  const std::string trimmed = Unicode::trimmingSpaces(searchText);
  Insertion insertion;
  insertion.text = trimmed.empty() ? std::string(hint) : trimmed + " " + std::string(hint);
  insertion.focusesField = !hint.empty() && hint.back() == ' ';
  return insertion;
}

}  // namespace quillmere::SearchHints
