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
#include "text/Regex.h"
#include "text/SignInCode.h"

namespace quillmere {
namespace {

constexpr std::string_view kStaleCodeNote = "Old sign-in code, probably already used";

// The summary label and the item line. The quantifiers before "summary" and
// around the separator are possessive: they match what the greedy ones do
// (the next character can be neither a space nor an asterisk), but a line of a
// million non-breaking spaces no longer takes quadratic time.
const icu::RegexPattern* summaryPattern() {
  static const auto pattern =
      Regex::compile("^\\s*+\\**+\\s*+summary\\s*+\\**+\\s*+[:\\-\\x{2013}]\\s*", UREGEX_CASE_INSENSITIVE);
  return pattern.get();
}

const icu::RegexPattern* itemPattern() {
  static const auto pattern = Regex::compile(
      "^\\s*(?:[-•*]\\s*)?\\[?(\\d{1,2})\\]?\\s*[|:\\x{2013}\\x{2014}-]\\s*([A-Za-z][A-Za-z ()/,]{0,40}?)\\s*"
      "[|:\\x{2013}\\x{2014}-]\\s*(.*)$");
  return pattern.get();
}

const icu::RegexPattern* citationPattern() {
  static const auto pattern = Regex::compile("\\[(\\d{1,2})\\]");
  return pattern.get();
}

// ICU's \s: the White_Space property.
bool isRegexSpace(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

template <class Predicate>
icu::UnicodeString trimmed(const icu::UnicodeString& text, Predicate isTrimmed) {
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end) {
    UChar32 c = text.char32At(start);
    if (!isTrimmed(c)) break;
    start += U16_LENGTH(c);
  }
  while (end > start) {
    UChar32 c = text.char32At(end - 1);
    if (!isTrimmed(c)) break;
    end -= U16_LENGTH(c);
  }
  return icu::UnicodeString(text, start, end - start);
}

bool isSpaceOrTab(UChar32 c) { return c == ' ' || c == '\t'; }

bool containsIgnoringASCIICase(std::string_view text, std::string_view lowerWord) {
  return std::search(text.begin(), text.end(), lowerWord.begin(), lowerWord.end(),
                     [](char a, char b) { return asciiLower(a) == b; }) != text.end();
}

std::string lowercased(const icu::UnicodeString& text) { return Unicode::lowercased(Unicode::toUTF8(text)); }

bool isHangulJamo(UChar32 c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

// A word with its hash. Sets of words are ordered by hash first, so the
// merge in sharedCount, run for every note against every source, mostly
// compares integers; equal hashes fall back to the text, so counts stay exact.
// The text lies in the Words that holds the word.
struct Word {
  std::uint64_t hash;
  std::string_view text;
};

int compare(const Word& a, const Word& b) {
  if (a.hash != b.hash) return a.hash < b.hash ? -1 : 1;
  return a.text.compare(b.text);
}

// Lower-cased words, each once, ordered by compare. The words point into
// `bytes`, whose buffer a move keeps in place, so a set is moved, never
// copied.
struct Words {
  Words() = default;
  Words(Words&&) = default;
  Words& operator=(Words&&) = default;
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;

  // Orders the words by compare and keeps each once.
  void sortUnique() {
    std::sort(list.begin(), list.end(), [](const Word& a, const Word& b) { return compare(a, b) < 0; });
    list.erase(std::unique(list.begin(), list.end(), [](const Word& a, const Word& b) { return compare(a, b) == 0; }),
               list.end());
  }

  std::vector<char> bytes;
  std::vector<Word> list;
};

// FNV-1a: cheap enough to run byte by byte while a text is split.
constexpr std::uint64_t kWordHashStart = 0xcbf29ce484222325ull;
constexpr std::uint64_t nextWordHash(std::uint64_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
}

Word wordAt(std::string_view text) {
  std::uint64_t hash = kWordHashStart;
  for (char c : text) hash = nextWordHash(hash, c);
  return {hash, text};
}

bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Each byte's lower-case form when it is a letter or number of ASCII, else 0.
constexpr std::array<char, 256> kWordBytes = [] {
  std::array<char, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c - 'A' + 'a');
  return table;
}();

// words() for ASCII text, where the letters and numbers are [A-Za-z0-9], in
// one pass that lower-cases, splits and hashes; absent when the text holds
// a byte outside ASCII.
std::optional<Words> asciiWords(std::string_view text, size_t minLength) {
  Words result;
  result.bytes.resize(text.size());
  result.list.reserve(text.size() / (minLength + 1) + 1);  // each word and its separator
  size_t start = 0;
  std::uint64_t hash = kWordHashStart;
  unsigned char seen = 0;  // every byte or-ed together: its top bit tells of non-ASCII
  auto flush = [&](size_t end) {
    if (end - start >= minLength && end > start) {
      result.list.push_back({hash, std::string_view(result.bytes.data() + start, end - start)});
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    seen |= byte;
    // Bytes between words are never read back: they may stay 0.
    const char lower = kWordBytes[byte];
    result.bytes[i] = lower;
    if (lower != 0) {
      hash = nextWordHash(hash, lower);
    } else {
      flush(i);
      start = i + 1;
      hash = kWordHashStart;
    }
  }
  if (seen >= 0x80) return std::nullopt;
  flush(text.size());
  result.sortUnique();
  return result;
}

// The lower-cased runs of letters and numbers of at least minLength
// characters. Such a run is one character per code point except where
// conjoining Hangul jamo combine, which only then costs a grapheme walk.
Words words(std::string_view text, size_t minLength) {
  if (auto ascii = asciiWords(text, minLength)) return std::move(*ascii);
  std::vector<std::string> found;
  icu::UnicodeString lower = Unicode::fromUTF8(text);
  lower.toLower(icu::Locale::getRoot());
  int32_t start = 0;
  size_t codePoints = 0;
  bool jamo = false;
  auto flush = [&](int32_t end) {
    if (codePoints >= minLength) {
      std::string word = Unicode::toUTF8(icu::UnicodeString(lower, start, end - start));
      if (!jamo || Unicode::characterCount(word) >= minLength) found.push_back(std::move(word));
    }
  };
  for (int32_t i = 0; i < lower.length();) {
    UChar32 c = lower.char32At(i);
    int32_t next = i + U16_LENGTH(c);
    if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) == 0) {
      flush(i);
      start = next;
      codePoints = 0;
      jamo = false;
    } else {
      ++codePoints;
      jamo = jamo || isHangulJamo(c);
    }
    i = next;
  }
  flush(lower.length());
  Words result;
  for (const auto& word : found) result.bytes.insert(result.bytes.end(), word.begin(), word.end());
  size_t offset = 0;
  for (const auto& word : found) {
    result.list.push_back(wordAt(std::string_view(result.bytes.data() + offset, word.size())));
    offset += word.size();
  }
  result.sortUnique();
  return result;
}

size_t sharedCount(const Words& a, const Words& b) {
  size_t count = 0;
  for (auto i = a.list.begin(), j = b.list.begin(); i != a.list.end() && j != b.list.end();) {
    int order = compare(*i, *j);
    if (order == 0) ++count;
    if (order <= 0) ++i;
    if (order >= 0) ++j;
  }
  return count;
}

double age(const ThreadSummary& thread, Date now) { return now.secondsSince(thread.date); }

// The bytes a text holds, one bit each for ASCII and one for every other
// byte: a text holds another only if it holds each of its bytes, which most
// pairs fail at a glance.
struct ByteSet {
  explicit ByteSet(std::string_view text) {
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      const unsigned bit = byte < 0x80 ? byte : 0x80;
      bits[bit / 64 % 3] |= std::uint64_t{1} << (bit % 64);
    }
  }
  bool covers(const ByteSet& other) const {
    return (other.bits[0] & ~bits[0]) == 0 && (other.bits[1] & ~bits[1]) == 0 && (other.bits[2] & ~bits[2]) == 0;
  }
  std::array<std::uint64_t, 3> bits{};
};

// A lower-cased text and its bytes.
struct Needle {
  explicit Needle(std::string lowered) : text(std::move(lowered)), bytes(text) {}
  std::string text;
  ByteSet bytes;
};

// What a note is compared with in one source, worked out once per parse.
struct SourceTexts {
  Needle email;
  Needle displayName;
  Needle subject;
  bool displayNameCounts = false;  // at least 3 characters
  bool subjectCounts = false;      // at least 6 characters
  Words subjectWords;
  Words snippetWords;
};

struct NoteTexts {
  explicit NoteTexts(std::string_view note) : lower(Unicode::lowercased(note)), bytes(lower), words(quillmere::words(note, 4)) {}
  bool contains(const Needle& part) const {
    return bytes.covers(part.bytes) && lower.find(part.text) != std::string::npos;
  }
  std::string lower;
  ByteSet bytes;
  Words words;
};

class Sources {
 public:
  explicit Sources(const std::vector<ThreadSummary>& threads)
      : threads_(threads), texts_(threads.size()), codes_(threads.size()) {}

  int count() const { return static_cast<int>(threads_.size()); }
  const ThreadSummary& thread(int number) const { return threads_[number - 1]; }

  const SourceTexts& texts(int number) {
    auto& slot = texts_[number - 1];
    if (!slot) {
      const ThreadSummary& thread = threads_[number - 1];
      const std::string displayName = thread.sender.displayName();
      slot.emplace(SourceTexts{Needle(Unicode::lowercased(thread.sender.email)), Needle(Unicode::lowercased(displayName)),
                               Needle(Unicode::lowercased(thread.subject)), Unicode::characterCount(displayName) >= 3,
                               Unicode::characterCount(thread.subject) >= 6, words(thread.subject, 4),
                               words(Unicode::characterPrefix(thread.snippet, 300), 6)});
    }
    return *slot;
  }

  // The sign-in code of source number (subject, then snippet), looked up once.
  const std::optional<std::string>& code(int number) {
    auto& slot = codes_[number - 1];
    if (!slot) slot = SignInCode::find(thread(number).subject, thread(number).snippet);
    return *slot;
  }
  std::optional<std::string> liveCode(int number, Date now) {
    if (age(thread(number), now) >= AssistantAnswer::codeLifetime) return std::nullopt;
    return code(number);
  }
  bool hasStaleCode(int number, Date now) {
    return age(thread(number), now) >= AssistantAnswer::codeLifetime && code(number).has_value();
  }

  // How well a note fits source number: 0 to 24.
  int matchScore(const NoteTexts& note, int number) {
    const SourceTexts& source = texts(number);
    int score = 0;
    if (!source.email.text.empty() && note.contains(source.email)) score += 6;
    if (source.displayNameCounts && note.contains(source.displayName)) score += 4;
    if (source.subjectCounts && note.contains(source.subject)) score += 5;
    score += static_cast<int>(std::min<size_t>(6, 2 * sharedCount(note.words, source.subjectWords)));
    score += static_cast<int>(std::min<size_t>(3, sharedCount(note.words, source.snippetWords)));
    return score;
  }

  // The best-fitting number not in excluded, scoring at least 4; ties go to
  // the lower number.
  std::optional<int> bestSource(const NoteTexts& note, const std::set<int>& excluded) {
    std::optional<int> best;
    int bestScore = 0;
    for (int number = 1; number <= count(); ++number) {
      if (excluded.count(number)) continue;
      int score = matchScore(note, number);
      if (score < 4) continue;
      if (!best || score > bestScore) {
        best = number;
        bestScore = score;
      }
    }
    return best;
  }

 private:
  const std::vector<ThreadSummary>& threads_;
  std::vector<std::optional<SourceTexts>> texts_;
  std::vector<std::optional<std::optional<std::string>>> codes_;
};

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
    while (!note.empty() && isNoteQuote(static_cast<unsigned char>(note.front()))) note.remove_prefix(1);
    while (!note.empty() && isNoteQuote(static_cast<unsigned char>(note.back()))) note.remove_suffix(1);
    kept = note;
  } else {
    kept = Unicode::toUTF8(trimmed(Unicode::fromUTF8(note), isNoteQuote));
  }
  std::string lower = Unicode::lowercased(kept);
  if (lower == source.subject.text || lower == source.displayName.text) return {};
  return kept;
}

// Every run of citations with the commas and spaces before them removed, as
// replacing each match of "(\s*,?\s*\[\d{1,2}\])+" with nothing does, in
// linear time.
icu::UnicodeString removingCitationRuns(const icu::UnicodeString& line) {
  icu::UnicodeString result;
  int32_t copied = 0;
  int32_t length = line.length();
  for (int32_t i = 0; i < length;) {
    if (line.charAt(i) != '[') {
      i += U16_LENGTH(line.char32At(i));
      continue;
    }
    int32_t j = i + 1;
    int digits = 0;
    while (j < length && digits < 3 && u_isdigit(line.char32At(j))) {
      j += U16_LENGTH(line.char32At(j));
      ++digits;
    }
    if (digits < 1 || digits > 2 || j >= length || line.charAt(j) != ']') {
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

std::vector<icu::UnicodeString> lines(const icu::UnicodeString& text) {
  std::vector<icu::UnicodeString> result;
  int32_t start = 0;
  for (int32_t i = 0; i <= text.length(); ++i) {
    if (i == text.length() || text.charAt(i) == '\n') {
      result.emplace_back(text, start, i - start);
      start = i + 1;
    }
  }
  return result;
}

std::optional<int> number(std::string_view digits) {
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
    for (size_t i = 0, start = 0; i <= word.size(); ++i) {
      if (i == word.size() || word[i] == '(' || word[i] == ',' || word[i] == '/') {
        if (i > start) {
          first = word.substr(start, i - start);
          break;
        }
        start = i + 1;
      }
    }
    while (!first.empty() && isTrimmed(static_cast<unsigned char>(first.front()))) first.remove_prefix(1);
    while (!first.empty() && isTrimmed(static_cast<unsigned char>(first.back()))) first.remove_suffix(1);
    return asciiLowercased(first);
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

AssistantAnswer::Tag tagByUnreadFlag(const ThreadSummary& thread) {
  return thread.isUnread ? AssistantAnswer::Tag::read : AssistantAnswer::Tag::fyi;
}

std::vector<AssistantAnswer::Item> filtered(const std::vector<AssistantAnswer::Item>& items,
                                            std::initializer_list<AssistantAnswer::Tag> tags) {
  std::vector<AssistantAnswer::Item> result;
  for (const auto& item : items) {
    if (std::find(tags.begin(), tags.end(), item.tag) != tags.end()) result.push_back(item);
  }
  return result;
}

}  // namespace

std::optional<std::string> AssistantAnswer::liveCode(const ThreadSummary& thread, Date now) {
  if (age(thread, now) >= codeLifetime) return std::nullopt;
  return SignInCode::find(thread.subject, thread.snippet);
}

bool AssistantAnswer::hasStaleCode(const ThreadSummary& thread, Date now) {
  return age(thread, now) >= codeLifetime && SignInCode::find(thread.subject, thread.snippet).has_value();
}

std::optional<AssistantAnswer::Tag> AssistantAnswer::looseTag(std::string_view word) {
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
  std::vector<icu::UnicodeString> summaryLines;
  std::set<int> used;

  icu::UnicodeString whole = Unicode::fromUTF8(text);
  icu::UnicodeString withoutReturns = whole;
  withoutReturns.findAndReplace(icu::UnicodeString(u"\r"), icu::UnicodeString());

  // One matcher per pattern for the whole reply, reset to each line.
  auto makeMatcher = [](const icu::RegexPattern* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern ? pattern->matcher(status) : nullptr);
    if (U_FAILURE(status)) matcher.reset();
    return matcher;
  };
  auto summaryMatcher = makeMatcher(summaryPattern());
  auto itemMatcher = makeMatcher(itemPattern());

  for (const auto& rawLine : lines(withoutReturns)) {
    icu::UnicodeString line = trimmed(rawLine, isSpaceOrTab);
    if (line.isEmpty()) continue;
    UErrorCode status = U_ZERO_ERROR;

    // Exact shortcuts for plain ASCII lines: a label needs the word summary,
    // an item line a digit. Elsewhere case folding ("ſ") and other digits
    // leave it to the patterns.
    std::string utf8 = Unicode::toUTF8(line);
    bool ascii = isASCII(utf8);
    bool mayBeSummary = !ascii || containsIgnoringASCIICase(utf8, "summary");
    bool mayBeItem = !ascii || std::any_of(utf8.begin(), utf8.end(), [](char c) { return c >= '0' && c <= '9'; });

    if (auto* matcher = mayBeSummary ? summaryMatcher.get() : nullptr) {
      matcher->reset(line);
      if (matcher->find(status) && U_SUCCESS(status)) {
        summaryLines.emplace_back(line, matcher->end(status));
        answer.isStructured = true;
        continue;
      }
    }

    status = U_ZERO_ERROR;
    if (auto* matcher = mayBeItem ? itemMatcher.get() : nullptr) {
      matcher->reset(line);
      if (matcher->find(status) && U_SUCCESS(status)) {
        // An ASCII line's UTF-16 offsets are its byte offsets.
        auto group = [&](int number) {
          if (!ascii) return Unicode::toUTF8(matcher->group(number, status));
          int32_t start = matcher->start(number, status);
          int32_t end = matcher->end(number, status);
          if (U_FAILURE(status)) return std::string();
          return utf8.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        };
        auto named = number(group(1));
        std::string tagWord = group(2);
        std::string noteText = group(3);
        if (named && U_SUCCESS(status)) {
          answer.isStructured = true;
          const NoteTexts noteTexts(noteText);
          auto candidate = resolver.bestSource(noteTexts, used);
          int n = *named;
          std::optional<int> chosen;
          if (n < 1 || n > resolver.count() || used.count(n)) {
            chosen = candidate;
          } else if (candidate && *candidate != n &&
                     resolver.matchScore(noteTexts, *candidate) >= std::max(resolver.matchScore(noteTexts, n) + 4, 6)) {
            chosen = candidate;
          } else {
            chosen = n;
          }
          if (!chosen) continue;
          used.insert(*chosen);
          const ThreadSummary& thread = resolver.thread(*chosen);
          Item item;
          item.number = *chosen;
          item.thread = thread;
          item.tag = looseTag(tagWord).value_or(tagByUnreadFlag(thread));
          item.note = cleanNote(noteText, resolver.texts(*chosen));
          item.code = resolver.liveCode(*chosen, now);
          answer.items.push_back(std::move(item));
          continue;
        }
      }
    }

    std::string plain = lowercased(trimmed(line, [](UChar32 c) { return c == ':' || c == '*' || c == '#' || c == ' '; }));
    if (plain != "items") summaryLines.push_back(line);
  }

  if (answer.items.empty()) {
    UErrorCode status = U_ZERO_ERROR;
    if (const auto* pattern = citationPattern()) {
      std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(whole, status));
      while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
        auto n = number(Unicode::toUTF8(matcher->group(1, status)));
        if (!n || *n < 1 || *n > resolver.count() || used.count(*n)) continue;
        used.insert(*n);
        const ThreadSummary& thread = resolver.thread(*n);
        answer.items.push_back(Item{*n, thread, tagByUnreadFlag(thread), "", resolver.liveCode(*n, now)});
      }
    }
    if (!answer.items.empty()) {
      for (auto& line : summaryLines) line = removingCitationRuns(line);
      answer.isStructured = true;
    }
  }

  for (auto& item : answer.items) {
    if (item.code && (item.tag == Tag::fyi || item.tag == Tag::promo)) {
      item.tag = Tag::urgent;
    } else if (!item.code && resolver.hasStaleCode(item.number, now)) {
      item.tag = Tag::fyi;
      item.note = std::string(kStaleCodeNote);
    }
  }

  icu::UnicodeString summary;
  for (size_t i = 0; i < summaryLines.size(); ++i) {
    if (i > 0) summary.append(u'\n');
    summary.append(summaryLines[i]);
  }
  answer.summary = Unicode::trimmingWhiteSpace(Unicode::toUTF8(summary));
  return answer;
}

std::vector<AssistantAnswer::Item> AssistantAnswer::needsYou() const { return filtered(items, {Tag::urgent, Tag::reply}); }
std::vector<AssistantAnswer::Item> AssistantAnswer::worthReading() const { return filtered(items, {Tag::read}); }
std::vector<AssistantAnswer::Item> AssistantAnswer::updates() const { return filtered(items, {Tag::fyi, Tag::promo}); }

}  // namespace quillmere
