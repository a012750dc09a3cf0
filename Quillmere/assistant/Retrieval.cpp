/*
 * Turns a question into a short, ordered list of mail conversations. The lower-cased wording is
 * tested against one recipe after another: updates, a bare date span, people waiting for a reply,
 * then keywords with general picks. Each recipe reads lists from the store through Lists and
 * passes them to one Picker, whose chosen rows and ids are shared by every step, so earlier steps
 * get the better places and use up the limit first. The updates recipe always returns; the span
 * and waiting recipes return only if they picked something, and otherwise the next one runs.
 */
#include "assistant/Retrieval.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <exception>
#include <map>

#include "base/ICUText.h"
#include "base/Unicode.h"
#include "base/WholeNumber.h"
#include "store/Store.h"
#include "store/ThreadQuery.h"
#include "text/Regex.h"
#include "text/SearchQuery.h"

namespace quillmere::AssistantRules {
namespace {

constexpr double kDay = 86400;

// Looked up after lower-casing, so entries must be lower-case. Time words belong here too:
// "Anything from last week?" must leave no keyword, or the date-span recipe would be skipped.
const std::set<std::string, std::less<>>& stopWords() {
  static const std::set<std::string, std::less<>> words = {
      "a", "an", "and", "any", "anything", "are", "about", "all", "am", "at", "be", "by", "can", "could", "did", "do",
      "does", "email", "emails", "for", "from", "get", "got", "have", "hey", "hi", "how", "i", "important", "in", "inbox",
      "is", "it", "its", "last", "latest", "me", "mail", "mails", "message", "messages", "my", "need", "new", "of", "on",
      "or", "please", "read", "recent", "reply", "show", "should", "so", "summarize", "summary", "tell", "that", "the",
      "there", "this", "to", "today", "todays", "unread", "up", "urgent", "wassup", "week", "what", "whats", "when",
      "where", "which", "who", "why", "with", "yesterday", "you", "your", "sup", "going", "everything", "else", "give",
      "list", "know", "i've", "missed", "miss", "happening", "happened", "check", "find", "look", "see", "lately",
      "morning", "tonight", "something", "hasn't", "hasnt", "replied", "newsletters", "newsletter", "digest", "waiting",
      "past", "days", "day", "weeks", "month", "months", "complete", "full", "two", "since", "couple"};
  return words;
}

// Matches plain substrings, not whole words, so "newsletter" also finds "newsletters".
bool containsAny(std::string_view text, std::initializer_list<std::string_view> fragments) {
  return std::any_of(fragments.begin(), fragments.end(),
                     [&](std::string_view fragment) { return text.find(fragment) != std::string_view::npos; });
}

// The chosen conversations of one retrieval, in order, each once.
class Picker {
 public:
  Picker(int limit, Date now) : limit_(limit), now_(now) {}

  // Takes at most k rows of list, in order, whose age is below window
  // seconds (every row without a window). Rows chosen earlier neither come
  // again nor count towards k.
  void take(const std::vector<ThreadSummary>& list, int k, std::optional<double> window = std::nullopt) {
    int taken = 0;
    for (const auto& row : list) {
      // Skips rather than stops, so the list need not be sorted by date. The comparison is strict:
      // a row aged exactly the window is left out, and one dated after now gets in.
      if (window && !(now_.secondsSince(row.date) < *window)) continue;
      // Must come before the insert below; otherwise a row refused for lack of room would be
      // remembered as chosen and skipped by later calls.
      if (taken >= k || static_cast<int>(chosen_.size()) >= limit_) break;
      if (!ids_.insert(row.id()).second) continue;
      chosen_.push_back(row);
      ++taken;
    }
  }

  size_t count() const { return chosen_.size(); }
  // Moves the rows out, so it is callable only on an rvalue and must be the picker's last use.
  std::vector<ThreadSummary> chosen() && { return std::move(chosen_); }

 private:
  int limit_;
  Date now_;
  std::vector<ThreadSummary> chosen_;
  std::set<std::string> ids_;
};

// The store's small lists; a failed read is an empty list.
class Lists {
 public:
  Lists(Store& store, Date now, const Calendar& calendar) : store_(store), now_(now), calendar_(calendar) {}

  // An absent category means mail of every category. The limit caps the rows read, before Picker
  // applies any window or drops repeats.
  std::vector<ThreadSummary> inbox(bool unreadOnly, std::optional<MailCategory> category, int limit) {
    return read(ThreadQuery(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, unreadOnly, SearchQuery(), category, limit));
  }
  std::vector<ThreadSummary> waiting() {
    return read(ThreadQuery(ThreadQuery::Scope::waiting(), std::nullopt, false, SearchQuery(), std::nullopt, 15));
  }
  std::vector<ThreadSummary> starred() {
    return read(ThreadQuery(ThreadQuery::Scope::starred(), std::nullopt, false, SearchQuery(), std::nullopt, 3));
  }
  std::vector<ThreadSummary> keyword(const std::string& word) {
    return read(ThreadQuery(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, false,
                            SearchQuery::parse(word, now_, calendar_), std::nullopt, 5));
  }
  std::shared_ptr<const std::set<std::string>> people() {
    try {
      return store_.sharedPeopleThreadIDs();
    } catch (const std::exception&) {
      return std::make_shared<const std::set<std::string>>();
    }
  }

 private:
  // Catches per read, so one failing list costs only its own rows and the recipe carries on with
  // the others.
  std::vector<ThreadSummary> read(const ThreadQuery& query) {
    try {
      return store_.threads(query, now_);
    } catch (const std::exception&) {
      return {};
    }
  }

  Store& store_;
  Date now_;
  const Calendar& calendar_;
};

// Marks count as part of a word so that a letter followed by a combining accent is not split in
// two.
bool isLetterMarkOrNumber(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0; }

}  // namespace

std::optional<double> parseDateSpan(std::string_view lowercasedText) {
  // Compiled once, on the first call. Without word boundaries the leftmost fit wins, wherever it
  // starts in a word.
  static const auto pattern = Regex::compile(
      "(\\d{1,2}|one|two|three|four|five|six|seven|a|an|couple|few)\\s*(?:of\\s*)?(day|week|month)s?");
  static const std::map<std::string, int, std::less<>> amounts = {
      {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}, {"five", 5}, {"six", 6},
      {"seven", 7}, {"a", 1}, {"an", 1}, {"couple", 2}, {"few", 3}};
  if (pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = Unicode::fromUTF8(lowercasedText);
    // The matcher refers to text instead of copying it, so text has to outlive it.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
      std::string amountText = Unicode::toUTF8(matcher->group(1, status));
      std::string unitText = Unicode::toUTF8(matcher->group(2, status));
      double amount = 1;
      // An amount that is neither a whole number nor in the table stays 1. "past 12months" gives
      // 12 * 30 = 360.
      if (auto number = wholeNumber(amountText)) {
        amount = static_cast<double>(*number);
      } else if (auto found = amounts.find(amountText); found != amounts.end()) {
        amount = found->second;
      }
      double unit = unitText == "week" ? 7 : unitText == "month" ? 30 : 1;
      return amount * unit;
    }
  }
  // Reached when no amount stands before a unit, or when the pattern failed. The shortest span is
  // tried first, so "today or this week" gives 1. Yesterday is 2 because spans are counted back
  // from now.
  if (lowercasedText.find("today") != std::string_view::npos) return 1;
  if (lowercasedText.find("yesterday") != std::string_view::npos) return 2;
  if (lowercasedText.find("week") != std::string_view::npos) return 7;
  if (lowercasedText.find("month") != std::string_view::npos) return 30;
  return std::nullopt;
}

std::vector<std::string> keywords(std::string_view text) {
  icu::UnicodeString lower = Unicode::fromUTF8(text);
  lower.toLower(icu::Locale::getRoot());
  std::vector<std::string> result;
  std::set<std::string> seen;
  // Trims dots and hyphens from both ends only: "example.org." becomes "example.org", while
  // "q3-report" stays whole. A piece made of nothing else becomes empty and fails the length test.
  auto consider = [&](const icu::UnicodeString& piece) {
    int32_t start = 0;
    int32_t end = piece.length();
    while (start < end && (piece.charAt(start) == '.' || piece.charAt(start) == '-')) ++start;
    while (end > start && (piece.charAt(end - 1) == '.' || piece.charAt(end - 1) == '-')) --end;
    std::string word = Unicode::toUTF8(icu::UnicodeString(piece, start, end - start));
    if (Unicode::characterCount(word) <= 2 || stopWords().count(word)) return;
    if (seen.insert(word).second) result.push_back(std::move(word));
  };
  int32_t start = 0;
  // Steps by code point, so a character outside the basic plane is classified whole and not as two
  // surrogates. Stops once four words are found.
  for (int32_t i = 0; i < lower.length() && result.size() < 4;) {
    UChar32 c = lower.char32At(i);
    int32_t next = i + U16_LENGTH(c);
    if (!isLetterMarkOrNumber(c) && c != '@' && c != '.' && c != '-') {
      if (i > start) consider(icu::UnicodeString(lower, start, i - start));
      start = next;
    }
    i = next;
  }
  // The last word has no separator after it, so the loop never hands it over.
  if (result.size() < 4 && lower.length() > start) consider(icu::UnicodeString(lower, start, lower.length() - start));
  if (result.size() > 4) result.resize(4);
  return result;
}

Retrieval retrieveThreads(std::string_view question, Store& store, int limit, Date now, const Calendar& calendar) {
  Lists lists(store, now, calendar);
  Retrieval result;
  // Set before any recipe runs, so every return below carries it.
  result.people = lists.people();
  Picker picker(limit, now);
  std::string text = Unicode::lowercased(question);
  auto span = parseDateSpan(text);
  const auto people = MailCategory::people;
  const auto updates = MailCategory::updates;

  if (containsAny(text, {"newsletter", "digest", "updates", "promotions", "promo"})) {
    // Two days unless the question names a span.
    double window = span ? *span * kDay : 2 * kDay;
    picker.take(lists.inbox(false, people, 20), 6, window);
    picker.take(lists.inbox(false, updates, 60), limit, window);
    // With fewer than six picks in the window, older updates fill up the answer.
    if (picker.count() < 6) picker.take(lists.inbox(false, updates, 12), 12);
    result.sources = std::move(picker).chosen();
    return result;
  }

  auto words = keywords(question);
  // Only a question that is all time words and stop words comes here; a subject word matters more
  // than the span.
  if (span && words.empty()) {
    double window = *span * kDay;
    picker.take(lists.inbox(false, people, 30), 10, window);
    picker.take(lists.inbox(false, std::nullopt, 60), limit, window);
    if (picker.count() > 0) {
      result.sources = std::move(picker).chosen();
      return result;
    }
  }

  if (containsAny(text, {"replied", "reply to me", "waiting", "hasn't answered", "haven't heard", "follow up", "follow-up"}) &&
      !containsAny(text, {"need to reply", "should i reply"})) {
    picker.take(lists.waiting(), 15);
    if (picker.count() > 0) {
      result.sources = std::move(picker).chosen();
      return result;
    }
  }

  for (const auto& word : words) picker.take(lists.keyword(word), 4);

  // Read once and used twice: first for unread mail under 14 days old, and near the end for up to
  // three more of any age.
  auto unreadPeople = lists.inbox(true, people, 12);
  picker.take(unreadPeople, 6, 14 * kDay);
  picker.take(lists.inbox(false, std::nullopt, 14), 8, 3 * kDay);
  picker.take(lists.inbox(true, updates, 10), 4, 7 * kDay);
  picker.take(lists.starred(), 2, 30 * kDay);
  picker.take(unreadPeople, 3);
  // Last resort for a quiet mailbox: recent inbox rows whatever their age or state.
  if (picker.count() < 6) picker.take(lists.inbox(false, std::nullopt, 10), 10);
  result.sources = std::move(picker).chosen();
  return result;
}

}  // namespace quillmere::AssistantRules
