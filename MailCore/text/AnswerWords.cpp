#include "text/AnswerWords.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "base/ASCII.h"
#include "base/ICUText.h"
#include "base/Unicode.h"

namespace quillmere {
namespace {

// FNV-1a: cheap enough to run byte by byte while a text is split.
constexpr std::uint64_t kWordHashStart = 0xcbf29ce484222325ull;
constexpr std::uint64_t nextWordHash(std::uint64_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
}

// Each byte's lower-case form when it is a letter or number of ASCII, else 0.
constexpr std::array<char, 256> kWordBytes = [] {
  std::array<char, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c - 'A' + 'a');
  return table;
}();

bool isHangulJamo(UChar32 c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

}  // namespace

// In ASCII the letters and numbers are [A-Za-z0-9], one byte to a character.
// Elsewhere a word is one character per code point except where conjoining
// Hangul jamo combine, which only then costs a grapheme walk. Both hash the
// lower-cased UTF-8 bytes alike, so the index can hold words of either.
const std::vector<AnswerWord>& AnswerWordSplitter::split(std::string_view text, size_t minLength) {
  words_.clear();
  if (isASCII(text)) {
    const size_t n = text.size();
    bytes_.resize(n);
    // Plain pointers: a store through the string's own would make every byte
    // reload them.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* out = bytes_.data();
    size_t i = 0;
    while (i < n) {
      while (i < n && kWordBytes[in[i]] == 0) ++i;
      const size_t start = i;
      std::uint64_t hash = kWordHashStart;
      for (char lower; i < n && (lower = kWordBytes[in[i]]) != 0; ++i) {
        out[i] = lower;  // bytes between words are never read back
        hash = nextWordHash(hash, lower);
      }
      if (i - start >= minLength && i > start) words_.push_back({hash, std::string_view(out + start, i - start)});
    }
    return words_;
  }

  icu::UnicodeString lower = Unicode::fromUTF8(text);
  lower.toLower(icu::Locale::getRoot());
  std::vector<std::pair<size_t, size_t>> spans;  // in bytes_, which may still grow
  bytes_.clear();
  int32_t start = 0;
  size_t codePoints = 0;
  bool jamo = false;
  auto flush = [&](int32_t end) {
    if (codePoints < minLength) return;
    std::string word = Unicode::toUTF8(icu::UnicodeString(lower, start, end - start));
    if (jamo && Unicode::characterCount(word) < minLength) return;
    spans.emplace_back(bytes_.size(), word.size());
    bytes_ += word;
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
  for (const auto& [offset, length] : spans) {
    std::string_view word(bytes_.data() + offset, length);
    std::uint64_t hash = kWordHashStart;
    for (char c : word) hash = nextWordHash(hash, c);
    words_.push_back({hash, word});
  }
  return words_;
}

AnswerWordIndex::AnswerWordIndex(size_t sourceCount) : blocks_((sourceCount + 63) / 64) {}

namespace {

// FNV's low bits depend on the last bytes only weakly: the high ones are
// folded in before the slot is taken from them.
size_t home(std::uint64_t hash) { return static_cast<size_t>(hash ^ (hash >> 32)); }

// Words are short: eight or four bytes at a time, the last load overlapping
// the one before it, without a call.
bool sameBytes(const char* a, const char* b, size_t length) {
  auto same8 = [&](size_t at) {
    std::uint64_t x, y;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    return x == y;
  };
  auto same4 = [&](size_t at) {
    std::uint32_t x, y;
    std::memcpy(&x, a + at, 4);
    std::memcpy(&y, b + at, 4);
    return x == y;
  };
  if (length >= 8) {
    for (size_t at = 0; at + 8 <= length; at += 8) {
      if (!same8(at)) return false;
    }
    return same8(length - 8);
  }
  if (length >= 4) return same4(0) && same4(length - 4);
  for (size_t at = 0; at < length; ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

}  // namespace

inline size_t AnswerWordIndex::slotOf(const AnswerWord& word) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = home(word.hash) & mask;; slot = (slot + 1) & mask) {
    const uint32_t id = slots_[slot];
    if (id == kEmpty) return slot;
    const Entry& entry = entries_[id];
    if (entry.hash == word.hash && entry.length == word.text.size() &&
        sameBytes(bytes_.data() + entry.start, word.text.data(), entry.length))
      return slot;
  }
}

void AnswerWordIndex::add(size_t source, Part part, const AnswerWord& word) {
  assert(source / 64 < blocks_);
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const size_t slot = slotOf(word);
  if (slots_[slot] == kEmpty) {
    slots_[slot] = static_cast<uint32_t>(entries_.size());
    entries_.push_back({word.hash, bytes_.size(), word.text.size()});
    bytes_ += word.text;
    for (auto& bits : sources_) bits.resize(bits.size() + blocks_);
  }
  sources_[part][size_t{slots_[slot]} * blocks_ + source / 64] |= std::uint64_t{1} << (source % 64);
}

std::optional<uint32_t> AnswerWordIndex::find(const AnswerWord& word) const {
  if (slots_.empty()) return std::nullopt;
  const uint32_t id = slots_[slotOf(word)];
  if (id == kEmpty) return std::nullopt;
  return id;
}

void AnswerWordIndex::grow() {
  slots_.assign(std::max<size_t>(64, slots_.size() * 2), kEmpty);
  const size_t mask = slots_.size() - 1;
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    size_t slot = home(entries_[id].hash) & mask;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = id;
  }
}

}  // namespace quillmere
