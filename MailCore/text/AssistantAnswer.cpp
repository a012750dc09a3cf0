/*
 * Turns the assistant's free-text reply into a summary and a list of items, each tied to one of
 * the threads the reply is about. parse() sorts the reply's lines into summary text and item
 * lines, and checks an item's number against how well its note fits each thread, which Sources
 * scores. Without a usable item line it falls back to bracketed citations in the text. A last pass
 * corrects tags and notes by the sign-in codes found in the threads. Sources computes what it
 * needs on first use and keeps it for the length of one parse, and a thread gets at most one item.
 */
#include "text/AssistantAnswer.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

#include "base/ASCII.h"
#include "base/ICUText.h"
#include "base/Unicode.h"
#include "base/WholeNumber.h"
#include "text/AnswerLine.h"
#include "text/AnswerWords.h"
#include "text/Regex.h"
#include "text/SignInCode.h"

namespace quillmere {
namespace {

// Takes the place of the model's own note when the thread's code has outlived codeLifetime.
constexpr std::string_view kStaleCodeNote = "Old sign-in code, probably already used";

// Compiled at the first call and kept from then on. parse() tests the pointer and goes without the
// citation fallback when it is null.
const icu::RegexPattern* citationPattern() {
  static const auto pattern = Regex::compile("\\[(\\d{1,2})\\]");
  return pattern.get();
}

// ICU's \s: the White_Space property.
bool isRegexSpace(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

template <class Predicate>
icu::UnicodeString trimmed(const icu::UnicodeString& text, Predicate isTrimmed) {
  // Offsets count UTF-16 units, but characters are tested whole, so a surrogate pair is kept or
  // dropped as one.
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end) {
    UChar32 c = text.char32At(start);
    if (!isTrimmed(c)) break;
    start += U16_LENGTH(c);
  }
  while (end > start) {
    // At the second half of a surrogate pair char32At gives the whole character, so U16_LENGTH
    // then steps back over both halves.
    UChar32 c = text.char32At(end - 1);
    if (!isTrimmed(c)) break;
    end -= U16_LENGTH(c);
  }
  return icu::UnicodeString(text, start, end - start);
}

// trimmed() byte by byte, for ASCII text or characters that are all ASCII.
template <class Predicate>
std::string_view trimmedBytes(std::string_view text, Predicate isTrimmed) {
  while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool isSpaceOrTab(UChar32 c) { return c == ' ' || c == '\t'; }

double age(const ThreadSummary& thread, Date now) { return now.secondsSince(thread.date); }

// The bytes a text holds, folded to 128 bits (a byte and the one 128 above
// it share a bit): a text holds another only if it holds each of its bytes,
// which most pairs fail at a glance.
struct ByteSet {
  explicit ByteSet(std::string_view text) {
    std::uint64_t folded[2] = {0, 0};
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      // Bit 6 picks the word and the low six bits the place in it: 'a' (97) sets bit 33 of the
      // second word, and so does byte 225.
      folded[(byte >> 6) & 1] |= std::uint64_t{1} << (byte & 63);
    }
    bits = {folded[0], folded[1]};
  }
  // A false answer is certain; a true one may come from folded bytes or a different order, so the
  // text must still be searched.
  bool covers(const ByteSet& other) const { return (other.bits[0] & ~bits[0]) == 0 && (other.bits[1] & ~bits[1]) == 0; }
  std::array<std::uint64_t, 2> bits{};
};

// A lower-cased text and its bytes.
struct Needle {
  // bytes is built from the member text, which must therefore stay declared before it.
  explicit Needle(std::string lowered) : text(std::move(lowered)), bytes(text) {}
  std::string text;
  ByteSet bytes;
};

// What a note is compared with in one source, worked out once per parse.
struct SourceTexts {
  // The needles are lower-cased like NoteTexts::lower, which makes the search ignore case.
  Needle email;
  Needle displayName;
  Needle subject;
  bool displayNameCounts = false;  // at least 3 characters
  bool subjectCounts = false;      // at least 6 characters
};

// The counterpart of SourceTexts for one note. text is a view, so the note has to outlive this
// object; lower must stay declared before bytes, which is built from it.
struct NoteTexts {
  explicit NoteTexts(std::string_view note) : text(note), lower(Unicode::lowercased(note)), bytes(lower) {}
  bool contains(const Needle& part) const {
    // The byte check spares most searches. An empty part is contained in every note, so callers
    // rule it out themselves.
    return bytes.covers(part.bytes) && lower.find(part.text) != std::string::npos;
  }
  std::string_view text;
  std::string lower;
  ByteSet bytes;
};

// The threads of one parse, with what is derived from them. Numbers count from 1 as in the reply,
// while the vectors count from 0. The threads are held by reference and must outlive this object.
class Sources {
 public:
  explicit Sources(const std::vector<ThreadSummary>& threads)
      : threads_(threads), texts_(threads.size()), codes_(threads.size()) {}

  int count() const { return static_cast<int>(threads_.size()); }
  // number must lie in 1 to count(); parse() checks that before it asks.
  const ThreadSummary& thread(int number) const { return threads_[number - 1]; }

  const SourceTexts& texts(int number) {
    // Filled at the first request. The vector keeps its size, so the returned reference stays good
    // for the object's lifetime.
    auto& slot = texts_[number - 1];
    if (!slot) {
      const ThreadSummary& thread = threads_[number - 1];
      const std::string& displayName = thread.sender.displayName();
      // The minimum lengths keep short texts from matching inside other words: the subject "Hi"
      // would otherwise be found in "this".
      slot.emplace(SourceTexts{Needle(Unicode::lowercased(thread.sender.email)), Needle(Unicode::lowercased(displayName)),
                               Needle(Unicode::lowercased(thread.subject)), Unicode::characterCount(displayName) >= 3,
                               Unicode::characterCount(thread.subject) >= 6});
    }
    return *slot;
  }

  // The sign-in code of source number (subject, then snippet), looked up once.
  const std::optional<std::string>& code(int number) {
    auto& slot = codes_[number - 1];
    // An empty outer optional means not looked up yet, an empty inner one means no code was found,
    // so a thread without a code is searched once too.
    if (!slot) slot = SignInCode::find(thread(number).subject, thread(number).snippet);
    return *slot;
  }
  std::optional<std::string> liveCode(int number, Date now) {
    // The age goes first, so an old thread is not searched here. An age of exactly codeLifetime is
    // already stale; hasStaleCode() uses the same bound, so a code is either live or stale.
    if (age(thread(number), now) >= AssistantAnswer::codeLifetime) return std::nullopt;
    return code(number);
  }
  bool hasStaleCode(int number, Date now) {
    return age(thread(number), now) >= AssistantAnswer::codeLifetime && code(number).has_value();
  }

  // How well note fits each source not in excluded, by number: 0 to 24
  // (excluded numbers and index 0 hold -1). Lasts until the next call.
  const std::vector<int>& scores(const NoteTexts& note, const std::set<int>& excluded) {
    // This has to come before the note is split: the first call runs the threads' texts through
    // the same splitter_, which would overwrite the note's words, and it gives seen_ its size.
    const AnswerWordIndex& index = words();
    // The note's words as a set: each id once.
    noteWords_.clear();
    for (const AnswerWord& word : splitter_.split(note.text, 4)) {
      auto id = index.find(word);
      // Skips words that no thread holds and words this note has already counted.
      if (!id || seen_[*id] == noteSerial_) continue;
      seen_[*id] = noteSerial_;
      noteWords_.push_back(*id);
    }
    // A new serial makes all marks in seen_ out of date at once, with no need to clear it between
    // notes.
    ++noteSerial_;
    subjectShared_.assign(threads_.size(), 0);
    snippetShared_.assign(threads_.size(), 0);
    for (uint32_t id : noteWords_) {
      // The index keeps one bit per thread and word, so a word repeated in a subject still counts
      // once.
      index.forEachSource(id, AnswerWordIndex::subject, [&](size_t source) { ++subjectShared_[source]; });
      index.forEachSource(id, AnswerWordIndex::snippet, [&](size_t source) { ++snippetShared_[source]; });
    }
    std::vector<int>& result = scores_;
    result.assign(threads_.size() + 1, 0);
    // A negative score keeps threads that already have an item from being scored below or chosen
    // by bestSource().
    for (int number : excluded) {
      if (number >= 1 && number <= count()) result[number] = -1;
    }
    // No thread has number 0; the extra entry lets a number index the scores directly.
    result[0] = -1;
    for (int number = 1; number <= count(); ++number) {
      if (result[number] < 0) continue;
      const SourceTexts& source = texts(number);
      int score = 0;
      // An empty address would be found in every note and give each such thread 6 points.
      if (!source.email.text.empty() && note.contains(source.email)) score += 6;
      if (source.displayNameCounts && note.contains(source.displayName)) score += 4;
      if (source.subjectCounts && note.contains(source.subject)) score += 5;
      // Two shared subject words give 4, just enough for bestSource(); three or more give 6.
      // Snippet words add 3 at most, so they cannot make a candidate alone. The highest total is 6
      // + 4 + 5 + 6 + 3 = 24.
      score += std::min(6, 2 * subjectShared_[number - 1]);
      score += std::min(3, snippetShared_[number - 1]);
      result[number] = score;
    }
    return result;
  }

 private:
  // The words of every subject (at least 4 characters) and of the first 300
  // characters of every snippet (at least 6), gathered at the first note.
  const AnswerWordIndex& words() {
    // Built on demand, so a reply without item lines does not pay for it.
    if (!words_) {
      words_.emplace(threads_.size());
      for (size_t i = 0; i < threads_.size(); ++i) {
        // The words are views into splitter_ that the next split overwrites; add() copies the text
        // of each new word, so the index does not depend on them.
        for (const AnswerWord& word : splitter_.split(threads_[i].subject, 4)) {
          words_->add(i, AnswerWordIndex::subject, word);
        }
        // Note words of 4 or 5 characters can thus match subjects but not snippets.
        for (const AnswerWord& word : splitter_.split(Unicode::characterPrefix(threads_[i].snippet, 300), 6)) {
          words_->add(i, AnswerWordIndex::snippet, word);
        }
      }
      // No words are added after this, so every id that find() returns fits seen_.
      seen_.assign(words_->size(), 0);
    }
    return *words_;
  }

  const std::vector<ThreadSummary>& threads_;
  std::vector<std::optional<SourceTexts>> texts_;
  std::vector<std::optional<std::optional<std::string>>> codes_;
  AnswerWordSplitter splitter_;
  std::optional<AnswerWordIndex> words_;
  std::vector<uint32_t> noteWords_;
  std::vector<int> subjectShared_, snippetShared_, scores_;  // by source, for the note being scored
  std::vector<uint32_t> seen_;  // by word id: the last note serial that had the word
  // Starts above the 0 that fills seen_, or the first note's words would all look counted already.
  uint32_t noteSerial_ = 1;
};

// The best-fitting number by scores, scoring at least 4; ties go to the
// lower number.
std::optional<int> bestSource(const std::vector<int>& scores) {
  std::optional<int> best;
  int bestScore = 0;
  for (int number = 1; number < static_cast<int>(scores.size()); ++number) {
    int score = scores[number];
    if (score < 4) continue;
    // The strict comparison keeps the lower number on a tie: scores of 4, 6 and 6 for threads 1 to
    // 3 give 2.
    if (!best || score > bestScore) {
      best = number;
      bestScore = score;
    }
  }
  return best;
}

// The space is in the set so that mixed ends come off in one go: "Call back." - in its quotes,
// with the dash after it, is cut down to Call back.
bool isNoteQuote(UChar32 c) {
  switch (c) {
    case ' ': case '"': case '\'': case 0x201C: case 0x201D: case '.': case '-': case 0x2013: case 0x2014: case '|':
      return true;
    default:
      return false;
  }
}

// The note without quotes, dots, dashes and bars at its ends; empty when all
// it says is the subject or the sender's name.
std::string cleanNote(std::string_view note, const SourceTexts& source) {
  std::string kept;
  if (isASCII(note)) {
    // The quotes and dashes outside ASCII cannot be there.
    kept = trimmedBytes(note, isNoteQuote);
  } else {
    kept = Unicode::toUTF8(trimmed(Unicode::fromUTF8(note), isNoteQuote));
  }
  // Both sides are lower-cased, so a note that repeats the subject in other capitals is dropped as
  // well.
  std::string lower = Unicode::lowercased(kept);
  if (lower == source.subject.text || lower == source.displayName.text) return {};
  return kept;
}

// Every run of citations with the commas and spaces before them removed, as
// replacing each match of "(\s*,?\s*\[\d{1,2}\])+" with nothing does, in
// linear time.
icu::UnicodeString removingCitationRuns(const icu::UnicodeString& line) {
  icu::UnicodeString result;
  // Everything before copied is already in result or removed. In "Lunch, [1] [2]." the first
  // citation takes the comma and space with it and leaves "Lunch"; the second goes back over its
  // space as far as copied; the final append adds the dot, giving "Lunch."
  int32_t copied = 0;
  int32_t length = line.length();
  for (int32_t i = 0; i < length;) {
    if (line.charAt(i) != '[') {
      i += U16_LENGTH(line.char32At(i));
      continue;
    }
    int32_t j = i + 1;
    int digits = 0;
    // Reads a third digit if there is one, so that "[123]" counts as too long and stays in the
    // text.
    while (j < length && digits < 3 && u_isdigit(line.char32At(j))) {
      j += U16_LENGTH(line.char32At(j));
      ++digits;
    }
    if (digits < 1 || digits > 2 || j >= length || line.charAt(j) != ']') {
      // Steps over the bracket alone, so that in "[[1]" the inner one is still tried.
      ++i;
      continue;
    }
    int32_t start = i;
    auto backOverSpaces = [&] {
      while (start > copied) {
        UChar32 c = line.char32At(start - 1);
        if (!isRegexSpace(c)) break;
        start -= U16_LENGTH(c);
      }
    };
    backOverSpaces();
    // One comma per citation goes, with the spaces on both sides of it: "a,, [1]" becomes "a,".
    if (start > copied && line.charAt(start - 1) == ',') {
      --start;
      backOverSpaces();
    }
    result.append(line, copied, start - copied);
    copied = j + 1;
    i = copied;
  }
  result.append(line, copied, length - copied);
  return result;
}

// The reply's lines without carriage returns, trimmed of spaces and tabs,
// empty ones dropped, in UTF-8. ASCII is cut as bytes; other text is read
// as UTF-16 first, where an ill-formed byte sequence becomes U+FFFD before
// the carriage returns inside it are removed.
std::vector<std::string> replyLines(std::string_view text) {
  std::vector<std::string> result;
  auto add = [&](std::string_view line) {
    line = trimmedBytes(line, isSpaceOrTab);
    if (!line.empty()) result.emplace_back(line);
  };
  if (isASCII(text)) {
    std::string withoutReturns(text);
    // Every carriage return goes, not just those before a line feed, so one in mid-line joins the
    // text around it.
    withoutReturns.erase(std::remove(withoutReturns.begin(), withoutReturns.end(), '\r'), withoutReturns.end());
    std::string_view rest = withoutReturns;
    for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
      add(rest.substr(0, end));
    }
    // What follows the last line feed; when the text ends with one this is empty and add() drops
    // it.
    add(rest);
    return result;
  }
  icu::UnicodeString withoutReturns = Unicode::fromUTF8(text);
  withoutReturns.findAndReplace(icu::UnicodeString(u"\r"), icu::UnicodeString());
  int32_t start = 0;
  // Runs one past the last unit so that the end of the text closes the last line as a line feed
  // would.
  for (int32_t i = 0; i <= withoutReturns.length(); ++i) {
    if (i == withoutReturns.length() || withoutReturns.charAt(i) == '\n') {
      icu::UnicodeString line = trimmed(icu::UnicodeString(withoutReturns, start, i - start), isSpaceOrTab);
      if (!line.isEmpty()) result.push_back(Unicode::toUTF8(line));
      start = i + 1;
    }
  }
  return result;
}

std::optional<int> number(std::string_view digits) {
  // Both callers pass the one or two digits a pattern captured, so the value fits an int. When
  // there is none, an item line is treated as plain text and a citation is passed over.
  auto value = wholeNumber(digits);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// The part of a tag word before its first "(", "," or "/" that has text
// (the whole word when none has), lower-cased, without the spaces, tabs and
// punctuation at its ends.
std::string looseTagKey(std::string_view word) {
  auto isTrimmed = [](UChar32 c) { return isSpaceOrTab(c) || u_ispunct(c); };
  if (isASCII(word)) {
    // ASCII lower-cases letter by letter; no UTF-16 copy needed.
    std::string_view first = word;
    // The end of the word closes the last part like a separator. "Reply (soon)" is cut at the
    // bracket to "Reply " and ends as "reply"; an empty part before a leading separator is passed
    // over.
    for (size_t i = 0, start = 0; i <= word.size(); ++i) {
      if (i == word.size() || word[i] == '(' || word[i] == ',' || word[i] == '/') {
        if (i > start) {
          first = word.substr(start, i - start);
          break;
        }
        start = i + 1;
      }
    }
    return asciiLowercased(trimmedBytes(first, isTrimmed));
  }
  icu::UnicodeString text = Unicode::fromUTF8(word);
  icu::UnicodeString first = text;
  int32_t start = 0;
  for (int32_t i = 0; i <= text.length(); ++i) {
    if (i == text.length() || text.charAt(i) == '(' || text.charAt(i) == ',' || text.charAt(i) == '/') {
      if (i > start) {
        first = icu::UnicodeString(text, start, i - start);
        break;
      }
      start = i + 1;
    }
  }
  first.toLower(icu::Locale::getRoot());
  return Unicode::toUTF8(trimmed(first, isTrimmed));
}

// Stands in for a tag that is unknown, or absent because the item comes from a citation.
AssistantAnswer::Tag tagByUnreadFlag(const ThreadSummary& thread) {
  return thread.isUnread ? AssistantAnswer::Tag::read : AssistantAnswer::Tag::fyi;
}

// Returns copies in the order of items.
std::vector<AssistantAnswer::Item> filtered(const std::vector<AssistantAnswer::Item>& items,
                                            std::initializer_list<AssistantAnswer::Tag> tags) {
  std::vector<AssistantAnswer::Item> result;
  for (const auto& item : items) {
    if (std::find(tags.begin(), tags.end(), item.tag) != tags.end()) result.push_back(item);
  }
  return result;
}

}  // namespace

// The rule of Sources::liveCode() for a single thread, without its cache: the code is searched for
// on each call. The age bound has to stay the same in both, and in the two hasStaleCode()
// functions.
std::optional<std::string> AssistantAnswer::liveCode(const ThreadSummary& thread, Date now) {
  if (age(thread, now) >= codeLifetime) return std::nullopt;
  return SignInCode::find(thread.subject, thread.snippet);
}

bool AssistantAnswer::hasStaleCode(const ThreadSummary& thread, Date now) {
  return age(thread, now) >= codeLifetime && SignInCode::find(thread.subject, thread.snippet).has_value();
}

std::optional<AssistantAnswer::Tag> AssistantAnswer::looseTag(std::string_view word) {
  // Keys are compared whole with the output of looseTagKey(), so they must be lower-case and
  // without punctuation at their ends.
  static const std::pair<std::string_view, Tag> table[] = {
      {"urgent", Tag::urgent},     {"important", Tag::urgent},     {"security", Tag::urgent},
      {"alert", Tag::urgent},      {"deadline", Tag::urgent},      {"money", Tag::urgent},
      {"reply", Tag::reply},       {"respond", Tag::reply},        {"action", Tag::reply},
      {"todo", Tag::reply},        {"answer", Tag::reply},         {"waiting", Tag::reply},
      {"read", Tag::read},         {"worth reading", Tag::read},   {"interesting", Tag::read},
      {"personal", Tag::read},     {"person", Tag::read},          {"fyi", Tag::fyi},
      {"info", Tag::fyi},          {"notification", Tag::fyi},     {"notice", Tag::fyi},
      {"update", Tag::fyi},        {"updates", Tag::fyi},          {"receipt", Tag::fyi},
      {"automated", Tag::fyi},     {"promo", Tag::promo},          {"promotion", Tag::promo},
      {"promotions", Tag::promo},  {"newsletter", Tag::promo},     {"newsletters", Tag::promo},
      {"marketing", Tag::promo},   {"ad", Tag::promo},             {"sale", Tag::promo},
  };
  const std::string key = looseTagKey(word);
  for (const auto& [loose, tag] : table) {
    if (loose == key) return tag;
  }
  return std::nullopt;
}

AssistantAnswer AssistantAnswer::parse(std::string_view text, const std::vector<ThreadSummary>& sources, Date now) {
  AssistantAnswer answer;
  Sources resolver(sources);
  std::vector<std::string> summaryLines;
  // Numbers that already have an item; a thread enters it together with its item, so it gets no
  // second one.
  std::set<int> used;
  AnswerLine reader;

  for (const std::string& line : replyLines(text)) {
    if (auto summary = reader.summaryText(line)) {
      // Kept even when empty, as when the label stands on a line of its own; the final trimming
      // removes the blank line this leaves at the start.
      summaryLines.push_back(std::move(*summary));
      answer.isStructured = true;
      continue;
    }

    if (auto parts = reader.item(line)) {
      if (auto named = number(parts->number)) {
        answer.isStructured = true;
        const std::vector<int>& scores = resolver.scores(NoteTexts(parts->note), used);
        auto candidate = bestSource(scores);
        int n = *named;
        // A number out of range or already used gives way to the best-fitting thread, if any. A
        // usable number stands unless another thread scores at least 6 and at least 4 more:
        // against a score of 0 for the named thread, a 5 changes nothing and a 6 wins; against 5
        // it takes a 9.
        std::optional<int> chosen;
        if (n < 1 || n > resolver.count() || used.count(n)) {
          chosen = candidate;
        } else if (candidate && *candidate != n && scores[*candidate] >= std::max(scores[n] + 4, 6)) {
          chosen = candidate;
        } else {
          chosen = n;
        }
        // The line is dropped altogether and does not go to the summary, though the reply already
        // counts as structured.
        if (!chosen) continue;
        used.insert(*chosen);
        const ThreadSummary& thread = resolver.thread(*chosen);
        Item item;
        item.number = *chosen;
        item.thread = thread;
        item.tag = looseTag(parts->tag).value_or(tagByUnreadFlag(thread));
        item.note = cleanNote(parts->note, resolver.texts(*chosen));
        item.code = resolver.liveCode(*chosen, now);
        answer.items.push_back(std::move(item));
        continue;
      }
    }

    auto isLabelEnd = [](UChar32 c) { return c == ':' || c == '*' || c == '#' || c == ' '; };
    // Drops a bare heading such as "**Items:**" or "## ITEMS"; other lines that are no items
    // belong to the summary. Trimming bytes is fine for any UTF-8 here, as the trimmed characters
    // are ASCII and no byte of a longer sequence equals one.
    if (Unicode::lowercased(trimmedBytes(line, isLabelEnd)) != "items") summaryLines.push_back(line);
  }

  if (answer.items.empty()) {
    UErrorCode status = U_ZERO_ERROR;
    if (const auto* pattern = citationPattern()) {
      // The matcher refers to this string without copying it, so the string must be declared first
      // and outlive it.
      const icu::UnicodeString whole = Unicode::fromUTF8(text);
      std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(whole, status));
      while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
        auto n = number(Unicode::toUTF8(matcher->group(1, status)));
        // Later citations of the same thread are passed over, so items follow the order of first
        // mention: "[2], [1] and [2]" gives 2, then 1.
        if (!n || *n < 1 || *n > resolver.count() || used.count(*n)) continue;
        used.insert(*n);
        const ThreadSummary& thread = resolver.thread(*n);
        answer.items.push_back(Item{*n, thread, tagByUnreadFlag(thread), "", resolver.liveCode(*n, now)});
      }
    }
    if (!answer.items.empty()) {
      // Citations leave the summary once they have become items, including any whose number fits
      // no thread. If none did, the text keeps them all.
      for (auto& line : summaryLines) line = Unicode::toUTF8(removingCitationRuns(Unicode::fromUTF8(line)));
      answer.isStructured = true;
    }
  }

  // Runs after both ways of finding items, so cited threads are corrected too. A live code lifts
  // fyi and promo to urgent and leaves the other tags alone; a stale one makes the item fyi
  // whatever the model said.
  for (auto& item : answer.items) {
    if (item.code && (item.tag == Tag::fyi || item.tag == Tag::promo)) {
      item.tag = Tag::urgent;
    } else if (!item.code && resolver.hasStaleCode(item.number, now)) {
      item.tag = Tag::fyi;
      item.note = std::string(kStaleCodeNote);
    }
  }

  std::string summary;
  for (size_t i = 0; i < summaryLines.size(); ++i) {
    if (i > 0) summary += '\n';
    summary += summaryLines[i];
  }
  answer.summary = Unicode::trimmingWhiteSpace(summary);
  return answer;
}

// Between them the three lists take urgent, reply, read, fyi and promo once each. A new tag has to
// be added to one of them, or its items appear in none.
std::vector<AssistantAnswer::Item> AssistantAnswer::needsYou() const { return filtered(items, {Tag::urgent, Tag::reply}); }
std::vector<AssistantAnswer::Item> AssistantAnswer::worthReading() const { return filtered(items, {Tag::read}); }
std::vector<AssistantAnswer::Item> AssistantAnswer::updates() const { return filtered(items, {Tag::fyi, Tag::promo}); }

}  // namespace quillmere
