/*
 * Decodes header text that may hold encoded words into UTF-8. decodeHeaderText walks the text and
 * tries encodedWord at each "=?"; on success it adds the decoded text and skips the length
 * returned, otherwise the characters are kept as ordinary text. White space after an encoded word
 * is held back until what follows shows whether it counts.
 */
#include "net/imap/MimeWords.h"

#include <utility>

#include "base/Base64.h"
#include "base/Hex.h"
#include "net/imap/Charset.h"

namespace quillmere::imap {
namespace {

// One encoded word at `text` ("=?cs?E?data?="): its decoded text and length.
std::optional<std::pair<std::string, size_t>> encodedWord(std::string_view text) {
  if (text.size() < 8 || text[0] != '=' || text[1] != '?') return std::nullopt;
  size_t charsetEnd = text.find('?', 2);
  if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?')
    return std::nullopt;
  char encoding = text[charsetEnd + 1];
  size_t dataStart = charsetEnd + 3;
  // The search starts after the '?' that opens the data, so in "=?utf-8?Q?=41?=" that '?' and the
  // '=' of "=41" are not taken for the end.
  size_t dataEnd = text.find("?=", dataStart);
  if (dataEnd == std::string_view::npos) return std::nullopt;
  std::string_view charset = text.substr(2, charsetEnd - 2);
  if (auto star = charset.find('*'); star != std::string_view::npos) charset = charset.substr(0, star);  // RFC 2231 language
  std::string_view data = text.substr(dataStart, dataEnd - dataStart);
  if (data.find(' ') != std::string_view::npos) return std::nullopt;
  std::string bytes;
  if (encoding == 'B' || encoding == 'b') {
    auto decoded = base64DecodedLeniently(data);
    if (!decoded) return std::nullopt;
    bytes = std::move(*decoded);
  } else if (encoding == 'Q' || encoding == 'q') {
    for (size_t i = 0; i < data.size(); ++i) {
      char c = data[i];
      if (c == '_') {
        bytes.push_back(' ');
      } else if (c == '=' && i + 2 < data.size() && hexValue(data[i + 1]) >= 0 && hexValue(data[i + 2]) >= 0) {
        // "=E9" gives 14 * 16 + 9 = 233. An '=' without two hex digits after it is kept as it
        // stands.
        bytes.push_back(static_cast<char>(hexValue(data[i + 1]) * 16 + hexValue(data[i + 2])));
        i += 2;
      } else {
        bytes.push_back(c);
      }
    }
  } else {
    return std::nullopt;
  }
  std::string decoded;
  // Converted only once all bytes are gathered, as one character may be spelled by several
  // escapes, such as "=C3=A9" in UTF-8.
  if (auto text8 = convertToUTF8(bytes, charset)) {
    decoded = std::move(*text8);
  } else {
    decoded = toUTF8Leniently(bytes);
  }
  return std::make_pair(std::move(decoded), dataEnd + 2);
}

}  // namespace

std::string decodeHeaderText(std::string_view text) {
  if (text.find("=?") == std::string_view::npos) return toUTF8Leniently(text);
  std::string out;
  std::string pendingSpace;     // white space after an encoded word
  bool lastWasEncoded = false;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '=' && i + 1 < text.size() && text[i + 1] == '?') {
      if (auto word = encodedWord(text.substr(i))) {
        if (!lastWasEncoded) out += pendingSpace;  // space between encoded words is dropped
        pendingSpace.clear();
        out += word->first;
        i += word->second;
        lastWasEncoded = true;
        continue;
      }
    }
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
      size_t start = i;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
      std::string space;
      for (size_t k = start; k < i; ++k) {
        if (text[k] != '\r' && text[k] != '\n') space.push_back(text[k]);  // unfold
      }
      if (lastWasEncoded) {
        // Dropped if another encoded word follows, written if plain text does: "=?utf-8?Q?a?=
        // =?utf-8?Q?b?= c" becomes "ab c".
        pendingSpace = space;
      } else {
        out += space;
      }
      continue;
    }
    size_t start = i;
    // Stops before a later "=?", so an encoded word joined to plain text is tried too. The i >
    // start test steps over a "=?" that failed to decode; without it the outer loop would never
    // advance.
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' &&
           !(text[i] == '=' && i + 1 < text.size() && text[i + 1] == '?' && i > start))
      ++i;
    if (lastWasEncoded) out += pendingSpace;
    pendingSpace.clear();
    out += toUTF8Leniently(text.substr(start, i - start));
    lastWasEncoded = false;
  }
  // White space after a final encoded word is not written.
  if (!lastWasEncoded) out += pendingSpace;
  return out;
}

}  // namespace quillmere::imap
