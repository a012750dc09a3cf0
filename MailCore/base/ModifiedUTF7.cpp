/*
 * Converts mailbox names between UTF-8 and IMAP's modified UTF-7. Encoding reads one scalar at a
 * time, collects those outside printable ASCII as big-endian UTF-16 and writes the run out when a
 * printable character or the end arrives. Decoding hands each run to the strict Base64 decoder and
 * then to the UTF-16 reader; if either refuses, the run is copied back unchanged.
 */
#include "base/ModifiedUTF7.h"

#include <optional>

#include "base/Base64.h"
#include "base/Unicode.h"

namespace quillmere {
namespace {

// Reads one scalar from UTF-8; a bad sequence reads as U+FFFD and consumes one byte.
char32_t nextScalar(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return text[i++];
  // 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upwards only values past U+10FFFF, so
  // they count as bad leads, like stray continuation bytes.
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead's payload: five, four or three bits for one, two or three extra bytes.
  // For "ü" (C3 BC), 0xC3 & 0x1F is 3, and 3 * 64 + 0x3C gives 0xFC.
  char32_t scalar = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      // Moving on by a single byte lets the byte that broke the sequence be read as the start of
      // its own character.
      ++i;
      return 0xFFFD;
    }
    scalar = (scalar << 6) | (next & 0x3F);
  }
  bool overlong = (extra == 2 && scalar < 0x800) || (extra == 3 && scalar < 0x10000);
  if (overlong || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return scalar;
}

// UTF-16 big-endian to UTF-8; absent for an odd length or a lone surrogate.
std::optional<std::string> fromUTF16BE(const Bytes& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    char32_t unit = (bytes[i] << 8) | bytes[i + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      char32_t low = (bytes[i + 2] << 8) | bytes[i + 3];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step below passes the low
      // half, which the loop would otherwise take for a lone surrogate.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
    Unicode::appendUTF8(out, unit);
  }
  return out;
}

}  // namespace

std::string encodeModifiedUTF7(std::string_view name) {
  std::string out;
  Bytes pending;  // UTF-16BE bytes of the current run
  auto flush = [&] {
    if (pending.empty()) return;
    std::string encoded;
    for (char c : base64Encoded(pending)) {
      if (c == '=') continue;
      encoded += c == '/' ? ',' : c;
    }
    out += '&';
    out += encoded;
    out += '-';
    pending.clear();
  };
  for (size_t i = 0; i < name.size();) {
    char32_t scalar = nextScalar(name, i);
    if (scalar >= 0x20 && scalar <= 0x7E) {
      // The waiting run has to go out before this character, or the two would change places.
      flush();
      if (scalar == '&') {
        out += "&-";
      } else {
        out += static_cast<char>(scalar);
      }
      continue;
    }
    auto pushUnit = [&](char32_t unit) {
      pending.push_back(static_cast<unsigned char>(unit >> 8));
      pending.push_back(static_cast<unsigned char>(unit & 0xFF));
    };
    if (scalar >= 0x10000) {
      char32_t offset = scalar - 0x10000;
      pushUnit(0xD800 + (offset >> 10));
      pushUnit(0xDC00 + (offset & 0x3FF));
    } else {
      pushUnit(scalar);
    }
  }
  flush();
  return out;
}

std::string decodeModifiedUTF7(std::string_view path) {
  if (path.find('&') == std::string_view::npos) return std::string(path);
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    char c = path[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    size_t dash = path.find('-', i + 1);
    // Without a closing hyphen only the "&" is copied here; the text after it then goes through
    // the loop as ordinary characters.
    if (dash == std::string_view::npos) {
      out += '&';
      ++i;
      continue;
    }
    if (dash == i + 1) {
      out += '&';
      i = dash + 1;
      continue;
    }
    std::string_view inside = path.substr(i + 1, dash - i - 1);
    std::string padded;
    // The strict decoder wants "/" and whole groups of four, so both are restored first: "U,BTFw"
    // becomes "U/BTFw==".
    for (char x : inside) padded += x == ',' ? '/' : x;
    while (padded.size() % 4 != 0) padded += '=';
    std::optional<std::string> decoded;
    if (auto bytes = base64Decoded(padded)) decoded = fromUTF16BE(*bytes);
    if (decoded) {
      out += *decoded;
    } else {
      out += '&';
      out += inside;
      out += '-';
    }
    i = dash + 1;
  }
  return out;
}

}  // namespace quillmere
