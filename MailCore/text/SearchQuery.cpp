/*
 * Turns a line of search text into a SearchQuery. tokenize cuts the text at white space outside
 * quotes, and parse applies tokens of the form key:value as operators. Tokens that are quoted or
 * have no key before a colon are set aside and handed on together, in order, because the phrase
 * pass looks at neighbours. An operator that is unknown or has an unusable value stays a free
 * term.
 */
#include "text/SearchQuery.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

#include "base/ICUText.h"
#include "base/Unicode.h"

namespace quillmere {
namespace {

// A colon cancels the quoting: from:"Anna Lee" arrives as from:Anna Lee and must still be read as
// an operator.
SearchQuery::Token makeToken(const icu::UnicodeString& buffer, bool sawQuote) {
  std::string text = Unicode::toUTF8(buffer);
  bool quoted = sawQuote && text.find(':') == std::string::npos;
  return {std::move(text), quoted};
}

std::optional<FolderRole> inOperatorRole(std::string_view value) {
  if (value == "inbox") return FolderRole::inbox;
  if (value == "sent") return FolderRole::sent;
  if (value == "drafts" || value == "draft") return FolderRole::drafts;
  if (value == "archive" || value == "all") return FolderRole::archive;
  if (value == "trash" || value == "bin") return FolderRole::trash;
  if (value == "junk" || value == "spam") return FolderRole::junk;
  return std::nullopt;
}

// The key must be the whole part before the colon: "has" fits "has:attachment", "fro" fits
// nothing. The size test comes first because it keeps op[key.size()] in range.
bool isUnfinishedOperator(std::string_view key) {
  for (auto op : SearchQuery::operators) {
    if (op.size() > key.size() && op.starts_with(key) && op[key.size()] == ':') return true;
  }
  return false;
}

// Applies one key:value operator; false when the token should stay a term.
bool applyOperator(SearchQuery& query, std::string_view key, const std::string& value, Date now, const Calendar& calendar) {
  // from, to and subject collect every value given; before, after, role and account keep the last
  // one.
  if (key == "from") {
    query.from.push_back(value);
  } else if (key == "to") {
    query.to.push_back(value);
  } else if (key == "subject") {
    query.subject.push_back(value);
  } else if (key == "has") {
    auto lower = Unicode::lowercased(value);
    // Returning before anything is set lets the caller keep a token like has:cat as a term.
    if (lower != "attachment" && lower != "attachments" && lower != "file") return false;
    query.hasAttachment = true;
  } else if (key == "is") {
    auto lower = Unicode::lowercased(value);
    if (lower == "unread") {
      query.isUnread = true;
    } else if (lower == "starred" || lower == "flagged") {
      query.isStarred = true;
    } else {
      return false;
    }
  } else if (key == "before") {
    auto date = SearchQuery::parseDate(value, now, calendar);
    if (!date) return false;
    query.before = date;
  } else if (key == "after" || key == "since") {
    auto date = SearchQuery::parseDate(value, now, calendar);
    if (!date) return false;
    query.after = date;
  } else if (key == "in") {
    auto role = inOperatorRole(Unicode::lowercased(value));
    if (!role) return false;
    query.role = role;
  } else if (key == "account") {
    query.account = value;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool SearchQuery::isEmpty() const { return *this == SearchQuery(); }

std::vector<SearchQuery::Token> SearchQuery::tokenize(std::string_view text) {
  auto unicode = Unicode::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return {};
  characters->setText(unicode);

  std::vector<Token> tokens;
  icu::UnicodeString buffer;
  bool inQuotes = false;
  bool sawQuote = false;
  int32_t start = characters->first();
  for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
    icu::UnicodeString character(unicode, start, end - start);
    // Characters are compared whole, so a quote mark with a combining accent on it is ordinary
    // text.
    if (character == icu::UnicodeString(u'"')) {
      inQuotes = !inQuotes;
      sawQuote = true;
    } else if (inQuotes || !u_isUWhiteSpace(character.char32At(0))) {
      buffer.append(character);
    } else {
      // The buffer is empty after repeated white space or an empty pair of quotes, and no token
      // results.
      if (!buffer.isEmpty()) tokens.push_back(makeToken(buffer, sawQuote));
      buffer.remove();
      inQuotes = false;
      sawQuote = false;
    }
  }
  // The last token has no white space after it; an unclosed quote also ends here.
  if (!buffer.isEmpty()) tokens.push_back(makeToken(buffer, sawQuote));
  return tokens;
}

SearchQuery SearchQuery::parse(std::string_view text, Date now, const Calendar& calendar) {
  SearchQuery query;
  std::vector<Token> phrases;
  for (auto& token : tokenize(text)) {
    auto colon = token.text.find(':');
    if (token.quoted || colon == std::string::npos || colon == 0) {
      phrases.push_back(std::move(token));
      continue;
    }
    auto key = Unicode::lowercased(std::string_view(token.text).substr(0, colon));
    // Only the first colon splits, so subject:re:plans keeps "re:plans" as its value, with its
    // case as typed.
    auto value = token.text.substr(colon + 1);
    if (value.empty()) {
      // "from:" with nothing typed yet is dropped; "since:" is no operator.
      if (!isUnfinishedOperator(key)) query.terms.push_back(token.text);
      continue;
    }
    if (!applyOperator(query, key, value, now, calendar)) query.terms.push_back(token.text);
  }
  // Running last, the phrases overwrite single-valued filters set by operators: "yesterday"
  // replaces the date of a before: operator.
  query.applyNaturalLanguage(phrases, now, calendar);
  return query;
}

}  // namespace quillmere
