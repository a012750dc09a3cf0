/*
 * Undoes the transfer encoding of a body part and reads the result as text. decodePartText first
 * calls decodeTransferEncoding, because a charset describes the decoded bytes, then tries the
 * declared charset and a fixed list of others.
 */
#include "net/imap/Decoders.h"

#include <algorithm>

#include "base/ASCII.h"
#include "base/Base64.h"
#include "base/Hex.h"
#include "net/imap/Charset.h"

namespace quillmere::imap {

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Most of a part is plain text between escapes: copied a run at a time.
    size_t escape = std::min(text.find('=', i), text.size());
    out.append(text.data() + i, escape - i);
    i = escape;
    if (i == text.size()) break;
    char c = text[i];
    // Soft line break: "=" then optional trailing white space and a line end.
    size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && (text[j] == '\r' || text[j] == '\n')) {
      if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
      // i stays on the last character of the line end, and the loop's own increment steps past it.
      i = j;
      continue;
    }
    // An equals sign with nothing but blanks up to the end of the text is dropped like a soft
    // break.
    if (j == text.size()) {
      i = j;
      continue;
    }
    // Both digits must be there and be hexadecimal: =C3 gives 12 * 16 + 3 = 195.
    if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
      continue;
    }
    // Only the equals sign is consumed, so the next character is looked at afresh: ==42 gives =B.
    out.push_back(c);
  }
  return out;
}

std::string decodeTransferEncoding(std::string_view bytes, std::optional<std::string_view> encoding) {
  if (!encoding) return std::string(bytes);
  std::string name = asciiLowercased(*encoding);
  if (name == "base64") {
    if (auto decoded = base64DecodedLeniently(bytes)) return std::move(*decoded);
    return std::string(bytes);
  }
  if (name == "quoted-printable") return decodeQuotedPrintable(bytes);
  return std::string(bytes);
}

std::optional<std::string> decodePartText(std::string_view bytes, std::string_view contentType,
                                          std::optional<std::string_view> encoding) {
  std::string raw = decodeTransferEncoding(bytes, encoding);
  if (auto charset = charsetParameter(contentType)) {
    if (auto text = convertToUTF8(raw, *charset)) return text;
  }
  // The order matters: UTF-8 rejects most text in other charsets, while the single-byte ones
  // accept nearly everything and would garble UTF-8 if tried first.
  for (const char* fallback : {"utf-8", "windows-1252", "ISO-8859-1", "us-ascii"}) {
    if (auto text = convertToUTF8(raw, fallback)) return text;
  }
  return std::nullopt;
}

}  // namespace quillmere::imap
