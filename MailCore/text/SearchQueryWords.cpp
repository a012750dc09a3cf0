// The fixed English words the search grammar recognises.
#include <map>

#include "base/WholeNumber.h"
#include "text/SearchQuery.h"

namespace quillmere {
namespace {

using NumberTable = std::map<std::string, int, std::less<>>;

const NumberTable& monthNames() {
  // Built at the first call and kept for the life of the program, so the reference handed out
  // stays valid. Keys are lower case and compared exactly, so a word must be in lower case before
  // it is looked up.
  static const NumberTable table = {
      {"january", 1}, {"february", 2}, {"march", 3},     {"april", 4},    {"may", 5},       {"june", 6},
      {"july", 7},    {"august", 8},   {"september", 9}, {"october", 10}, {"november", 11}, {"december", 12}};
  return table;
}

// May has only its full name.
const NumberTable& monthAbbreviations() {
  // September has two short forms, "sep" and "sept", and both give 9.
  static const NumberTable table = {{"jan", 1}, {"feb", 2}, {"mar", 3},  {"apr", 4},  {"jun", 6},  {"jul", 7},
                                    {"aug", 8}, {"sep", 9}, {"sept", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12}};
  return table;
}

// There is no "an": "an hour ago" is not a phrase we know.
const NumberTable& numberWords() {
  static const NumberTable table = {{"one", 1}, {"two", 2},   {"three", 3}, {"four", 4}, {"five", 5}, {"six", 6},
                                    {"seven", 7}, {"eight", 8}, {"nine", 9},  {"ten", 10}, {"a", 1}};
  return table;
}

// The table's std::less<> lets find compare a string_view with the keys directly, without building
// a std::string for each lookup.
std::optional<int> lookUp(const NumberTable& table, std::string_view word) {
  auto found = table.find(word);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

}  // namespace

// "a" is here and also among the number words, where it means 1, so which meaning wins depends on
// which lookup a caller makes first.
const SearchQuery::WordSet& SearchQuery::fillerWords() {
  static const WordSet words = {"show", "find", "me",  "all",   "my",    "emails",   "email", "mail",  "mails",
                                "messages", "message", "conversations", "the", "a", "an", "any", "with", "about",
                                "that", "which", "have", "has", "and", "or", "of", "for", "on", "what", "where",
                                "who", "did", "were", "was", "got", "get"};
  return words;
}

const SearchQuery::WordSet& SearchQuery::attachmentWords() {
  static const WordSet words = {"attachment", "attachments", "attached", "file", "files", "pdf", "pdfs",
                                "doc", "docs", "document", "documents", "spreadsheet", "spreadsheets", "photo",
                                "photos", "image", "images", "picture", "pictures", "invoice.pdf"};
  return words;
}

const SearchQuery::WordSet& SearchQuery::nonNameWords() {
  static const WordSet words = {"today", "yesterday", "this", "last", "past", "me", "i", "you"};
  return words;
}

// Takes full words, singular or plural; a short form such as the "d" of "3d" gives nullopt.
std::optional<Calendar::Unit> SearchQuery::calendarUnit(std::string_view word) {
  if (word == "day" || word == "days") return Calendar::Unit::day;
  if (word == "week" || word == "weeks") return Calendar::Unit::weekOfYear;
  if (word == "month" || word == "months") return Calendar::Unit::month;
  if (word == "year" || word == "years") return Calendar::Unit::year;
  return std::nullopt;
}

// The tables share no key, so their order does not change the result. "may" is found in the first
// and "sept" in the second.
std::optional<int> SearchQuery::monthNumber(std::string_view word) {
  if (auto month = lookUp(monthNames(), word)) return month;
  return lookUp(monthAbbreviations(), word);
}

// Digits are settled here and never reach the word table: "999" gives 999, while "0" and "1000"
// give nullopt. The range check comes before the cast, so the value fits an int.
std::optional<int> SearchQuery::smallNumber(std::string_view word) {
  if (auto value = wholeNumber(word)) {
    if (*value >= 1 && *value <= 999) return static_cast<int>(*value);
    return std::nullopt;
  }
  return lookUp(numberWords(), word);
}

std::optional<FolderRole> SearchQuery::folderRole(std::string_view word) {
  if (word == "inbox") return FolderRole::inbox;
  if (word == "sent") return FolderRole::sent;
  if (word == "drafts" || word == "draft") return FolderRole::drafts;
  if (word == "archive" || word == "archived") return FolderRole::archive;
  if (word == "trash" || word == "bin" || word == "deleted") return FolderRole::trash;
  if (word == "junk" || word == "spam") return FolderRole::junk;
  return std::nullopt;
}

// A word counts as a name only if no other lookup here claims it. "anna" passes; "may" fails
// because it is month 5, and "a" because it is a filler. The empty word is refused first.
bool SearchQuery::isNameWord(std::string_view word) {
  return !word.empty() && !fillerWords().contains(word) && !calendarUnit(word) && !monthNumber(word) &&
         !smallNumber(word) && !nonNameWords().contains(word);
}

}  // namespace quillmere
