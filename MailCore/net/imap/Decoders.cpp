#include "net/imap/Decoders.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "base/ASCII.h"
#include "base/Base64.h"
#include "base/Hex.h"
#include "base/Unicode.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Windows-1252 and ISO-8859-1 are common enough, and simple enough, to
// convert without a converter object. 0x80-0x9F of Windows-1252:
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Absent for the five bytes Windows-1252 leaves undefined, unless they may
// be read as Latin-1.
std::optional<std::string> singleByteToUTF8(std::string_view bytes, bool windows, bool undefinedAsLatin1) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    uint32_t code = u;
    if (windows && u >= 0x80 && u < 0xA0) {
      code = kWindows1252High[u - 0x80];
      if (code == 0) {
        if (!undefinedAsLatin1) return std::nullopt;
        code = u;
      }
    }
    Unicode::appendUTF8(out, code);
  }
  return out;
}

// Raw header bytes that are not UTF-8 are read as Windows-1252; every byte maps.
std::string headerBytesToUTF8(std::string_view bytes) {
  if (Unicode::isValidUTF8(bytes)) return std::string(bytes);
  return *singleByteToUTF8(bytes, true, true);
}

// One encoded word at `text` ("=?cs?E?data?="): its decoded text and length.
std::optional<std::pair<std::string, size_t>> encodedWord(std::string_view text) {
  if (text.size() < 8 || text[0] != '=' || text[1] != '?') return std::nullopt;
  size_t charsetEnd = text.find('?', 2);
  if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?')
    return std::nullopt;
  char encoding = text[charsetEnd + 1];
  size_t dataStart = charsetEnd + 3;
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
  if (auto text8 = convertToUTF8(bytes, charset)) {
    decoded = std::move(*text8);
  } else {
    decoded = headerBytesToUTF8(bytes);
  }
  return std::make_pair(std::move(decoded), dataEnd + 2);
}

}  // namespace

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '=') {
      out.push_back(c);
      continue;
    }
    // Soft line break: "=" then optional trailing white space and a line end.
    size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && (text[j] == '\r' || text[j] == '\n')) {
      if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
      i = j;
      continue;
    }
    if (j == text.size()) {
      i = j;
      continue;
    }
    if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
      continue;
    }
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

std::optional<std::string> convertToUTF8(std::string_view bytes, std::string_view charset) {
  std::string name(charset);
  std::string lowered = asciiLowercased(name);
  if (lowered == "utf-8" || lowered == "utf8" || lowered == "us-ascii" || lowered == "ascii") {
    if (!Unicode::isValidUTF8(bytes)) return std::nullopt;
    if (lowered.find("ascii") != std::string::npos) {
      for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      }
    }
    return std::string(bytes);
  }
  if (lowered == "windows-1252" || lowered == "cp1252") return singleByteToUTF8(bytes, true, false);
  if (lowered == "iso-8859-1" || lowered == "latin1" || lowered == "iso8859-1") return singleByteToUTF8(bytes, false, false);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status) || !converter) return std::nullopt;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<UChar> utf16(bytes.size() * 2 + 16);
  int32_t length = ucnv_toUChars(converter.get(), utf16.data(), static_cast<int32_t>(utf16.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    utf16.resize(static_cast<size_t>(length) + 1);
    ucnv_resetToUnicode(converter.get());
    length = ucnv_toUChars(converter.get(), utf16.data(), static_cast<int32_t>(utf16.size()), bytes.data(),
                           static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  std::string out(static_cast<size_t>(length) * 3 + 1, '\0');
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, utf16.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(written));
  return out;
}

std::optional<std::string> charsetParameter(std::string_view contentType) {
  std::string lowered = asciiLowercased(contentType);
  size_t at = 0;
  while ((at = lowered.find("charset", at)) != std::string::npos) {
    bool boundary = at == 0 || lowered[at - 1] == ';' || lowered[at - 1] == ' ' || lowered[at - 1] == '\t';
    size_t j = at + 7;
    while (j < lowered.size() && (lowered[j] == ' ' || lowered[j] == '\t')) ++j;
    if (!boundary || j >= lowered.size() || lowered[j] != '=') {
      at += 7;
      continue;
    }
    ++j;
    while (j < lowered.size() && (lowered[j] == ' ' || lowered[j] == '\t')) ++j;
    std::string value;
    if (j < contentType.size() && contentType[j] == '"') {
      size_t end = contentType.find('"', j + 1);
      value = std::string(contentType.substr(j + 1, end == std::string_view::npos ? std::string_view::npos : end - j - 1));
    } else {
      size_t end = j;
      while (end < contentType.size() && contentType[end] != ';' && contentType[end] != ' ' && contentType[end] != '\t') ++end;
      value = std::string(contentType.substr(j, end - j));
    }
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<std::string> decodePartText(std::string_view bytes, std::string_view contentType,
                                          std::optional<std::string_view> encoding) {
  std::string raw = decodeTransferEncoding(bytes, encoding);
  if (auto charset = charsetParameter(contentType)) {
    if (auto text = convertToUTF8(raw, *charset)) return text;
  }
  for (const char* fallback : {"utf-8", "windows-1252", "ISO-8859-1", "us-ascii"}) {
    if (auto text = convertToUTF8(raw, fallback)) return text;
  }
  return std::nullopt;
}

std::string decodeHeaderText(std::string_view text) {
  if (text.find("=?") == std::string_view::npos) return headerBytesToUTF8(text);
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
        pendingSpace = space;
      } else {
        out += space;
      }
      continue;
    }
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' &&
           !(text[i] == '=' && i + 1 < text.size() && text[i + 1] == '?' && i > start))
      ++i;
    if (lastWasEncoded) out += pendingSpace;
    pendingSpace.clear();
    out += headerBytesToUTF8(text.substr(start, i - start));
    lastWasEncoded = false;
  }
  if (!lastWasEncoded) out += pendingSpace;
  return out;
}

}  // namespace quillmere::imap
