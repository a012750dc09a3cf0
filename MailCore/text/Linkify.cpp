#include "text/Linkify.h"

#include <algorithm>
#include <cstdint>

#include "base/ASCII.h"

namespace quillmere::Linkify {
namespace {

constexpr bool isAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The code point of the UTF-8 sequence at `at` and its length; a bad byte
// is read as itself, one byte long.
std::pair<char32_t, size_t> decode(std::string_view text, size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > text.size()) return {c, 1};
  char32_t point = c & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {c, 1};
    point = (point << 6) | (next & 0x3F);
  }
  return {point, length};
}

// Characters that end an address: white space and a few marks of
// typography that never belong to one, besides ASCII space and controls.
bool endsAddress(char32_t point) {
  switch (point) {
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0x201C: case 0x201D: case 0x2018:
    case 0x2019: case 0x00AB: case 0x00BB: case 0xFEFF:
      return true;
    default:
      return (point >= 0x2000 && point <= 0x200B) || (point >= 0x80 && point < 0xA0);
  }
}

// The end of the run of address characters from `at`.
size_t addressEnd(std::string_view text, size_t at) {
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if (c <= ' ' || c == 0x7F || c == '<' || c == '>' || c == '"' || c == '`') break;
      ++at;
      continue;
    }
    const auto [point, length] = decode(text, at);
    if (endsAddress(point)) break;
    at += length;
  }
  return at;
}

// Leaves trailing punctuation of the sentence outside the link, and a
// closing bracket whose opening one is not inside it. The brackets are
// counted once, so a long run of them stays linear.
size_t trimmedEnd(std::string_view text, size_t begin, size_t end) {
  constexpr std::string_view kOpen = "([{", kClose = ")]}";
  long depth[3] = {0, 0, 0};  // closing minus opening brackets of each kind inside the link
  for (size_t at = begin; at < end; ++at) {
    if (auto open = kOpen.find(text[at]); open != std::string_view::npos) --depth[open];
    if (auto close = kClose.find(text[at]); close != std::string_view::npos) ++depth[close];
  }
  while (end > begin) {
    const char last = text[end - 1];
    if (std::string_view(".,;:!?'*_").find(last) != std::string_view::npos) {
      --end;
      continue;
    }
    if (auto close = kClose.find(last); close != std::string_view::npos && depth[close] > 0) {
      --depth[close];
      --end;
      continue;
    }
    break;
  }
  return end;
}

bool startsWithIgnoringCase(std::string_view text, size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && equalsIgnoringASCIICase(text.substr(at, prefix.size()), prefix);
}

// A host name of letters, digits and hyphens in at least two labels, the
// last one two letters or more, at most 253 bytes as in DNS; the name's
// length in bytes, or 0. The bound keeps repeated failed starts linear.
size_t domainLength(std::string_view text, size_t at) {
  constexpr size_t kMaxDomain = 253;
  size_t end = at;
  while (end < text.size()) {
    if (end - at > kMaxDomain) return 0;
    const auto c = static_cast<unsigned char>(text[end]);
    if (!isAlnum(c) && c != '-' && c != '.') break;
    ++end;
  }
  while (end > at && (text[end - 1] == '.' || text[end - 1] == '-')) --end;
  const auto domain = text.substr(at, end - at);
  const size_t lastDot = domain.rfind('.');
  if (lastDot == std::string_view::npos || lastDot == 0) return 0;
  if (domain.find("..") != std::string_view::npos || domain.front() == '-') return 0;
  const auto top = domain.substr(lastDot + 1);
  if (top.size() < 2 || !std::all_of(top.begin(), top.end(), [](char c) { return isAlpha(c); })) return 0;
  return domain.size();
}

constexpr bool isLocalChar(unsigned char c) {
  return isAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}

}  // namespace

size_t utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      ++units;
      ++at;
      continue;
    }
    const auto [point, length] = decode(text, at);
    units += point > 0xFFFF ? 2 : 1;
    at += length;
  }
  return units;
}

std::vector<Link> find(std::string_view text) {
  std::vector<Link> links;
  if (text.size() > kMaxUTF16Units && utf16Length(text) > kMaxUTF16Units) return links;
  size_t taken = 0;  // the end of the last link: nothing before it is looked at again
  for (size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const bool wordStart = at == 0 || !isAlnum(static_cast<unsigned char>(text[at - 1]));
    if (wordStart && (c == 'h' || c == 'H')) {
      const size_t scheme = startsWithIgnoringCase(text, at, "https://") ? 8
                            : startsWithIgnoringCase(text, at, "http://") ? 7 : 0;
      if (scheme && at + scheme < text.size() && isAlnum(static_cast<unsigned char>(text[at + scheme]))) {
        const size_t end = trimmedEnd(text, at, addressEnd(text, at + scheme));
        links.push_back({at, end, asciiLowercased(text.substr(at, scheme)) + std::string(text.substr(at + scheme, end - at - scheme))});
        at = end - 1;
        taken = end;
        continue;
      }
    }
    if (wordStart && (c == 'w' || c == 'W') && startsWithIgnoringCase(text, at, "www.")) {
      if (domainLength(text, at + 4) > 0) {
        const size_t end = trimmedEnd(text, at, addressEnd(text, at + 4));
        links.push_back({at, end, "http://" + std::string(text.substr(at, end - at))});
        at = end - 1;
        taken = end;
        continue;
      }
    }
    if (wordStart && (c == 'm' || c == 'M') && startsWithIgnoringCase(text, at, "mailto:")) {
      const size_t end = trimmedEnd(text, at, addressEnd(text, at + 7));
      const auto address = text.substr(at + 7, end - at - 7);
      const size_t sign = address.find('@');
      if (sign != std::string_view::npos && sign > 0 && sign + 1 < address.size()) {
        links.push_back({at, end, "mailto:" + std::string(address)});
        at = end - 1;
        taken = end;
        continue;
      }
    }
    if (c == '@' && at > taken) {
      size_t begin = at;
      while (begin > taken && isLocalChar(static_cast<unsigned char>(text[begin - 1]))) --begin;
      while (begin < at && text[begin] == '.') ++begin;
      const size_t domain = domainLength(text, at + 1);
      if (begin < at && domain > 0) {
        const size_t end = at + 1 + domain;
        links.push_back({begin, end, "mailto:" + std::string(text.substr(begin, end - begin))});
        at = end - 1;
        taken = end;
      }
    }
  }
  return links;
}

}  // namespace quillmere::Linkify
