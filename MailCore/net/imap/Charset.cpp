/*
 * Reads mail bytes in a named charset as UTF-8 and finds that name in a Content-Type value.
 * convertToUTF8 picks one of three routes by the lower-cased name: UTF-8 and ASCII are checked and
 * copied, two single-byte charsets go through singleByteToUTF8, and the rest pass through an ICU
 * converter to UTF-16 and from there to UTF-8. toUTF8Leniently uses the same single-byte routine
 * with its one way to fail turned off. A converter is opened for the call that needs it and closed
 * with it, so calls share no state.
 */
#include "net/imap/Charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ASCII.h"
#include "base/Unicode.h"

namespace quillmere::imap {
namespace {

// Lets unique_ptr close the converter on every return path of convertToUTF8.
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
  for (size_t i = 0; i < bytes.size(); ++i) {
    // ASCII, most of any text, is the same in UTF-8: copied a run at a time.
    size_t run = i;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    out.append(bytes.data() + i, run - i);
    i = run;
    if (i == bytes.size()) break;
    auto u = static_cast<unsigned char>(bytes[i]);
    uint32_t code = u;
    // Outside 0x80-0x9F the byte value is the code point in both charsets: 0xE9 is U+00E9. Within
    // it Windows-1252 uses the table, where 0x80 is entry 0, U+20AC.
    if (windows && u >= 0x80 && u < 0xA0) {
      code = kWindows1252High[u - 0x80];
      // A zero in the table marks a byte without a character.
      if (code == 0) {
        if (!undefinedAsLatin1) return std::nullopt;
        code = u;
      }
    }
    Unicode::appendUTF8(out, code);
  }
  return out;
}

}  // namespace

std::optional<std::string> convertToUTF8(std::string_view bytes, std::string_view charset) {
  std::string name(charset);
  std::string lowered = asciiLowercased(name);
  if (lowered == "utf-8" || lowered == "utf8" || lowered == "us-ascii" || lowered == "ascii") {
    if (!Unicode::isValidUTF8(bytes)) return std::nullopt;
    // Valid UTF-8 may still hold bytes above 0x7F, which a text labelled ASCII must not, so these
    // names get a second check.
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
  // ICU by default puts a substitution character in place of malformed input; the stop callback
  // turns it into an error, which is how invalid bytes come to be reported as absent.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Two units a byte plus 16 is a first guess; the overflow branch below covers a charset that
  // needs more.
  std::vector<UChar> utf16(bytes.size() * 2 + 16);
  int32_t length = ucnv_toUChars(converter.get(), utf16.data(), static_cast<int32_t>(utf16.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions return at once when handed a failed status, so it has to be cleared before the
    // second try. The overflowing call has returned the full length needed, so one retry with room
    // for a terminator is enough.
    status = U_ZERO_ERROR;
    utf16.resize(static_cast<size_t>(length) + 1);
    ucnv_resetToUnicode(converter.get());
    length = ucnv_toUChars(converter.get(), utf16.data(), static_cast<int32_t>(utf16.size()), bytes.data(),
                           static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  // A UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its two
  // units, so this buffer is large enough; it is trimmed to the written length afterwards.
  std::string out(static_cast<size_t>(length) * 3 + 1, '\0');
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, utf16.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(written));
  return out;
}

std::string toUTF8Leniently(std::string_view bytes) {
  if (Unicode::isValidUTF8(bytes)) return std::string(bytes);
  // The dereference relies on undefinedAsLatin1 being true: the routine's only empty result is
  // returned when it is false.
  return *singleByteToUTF8(bytes, true, true);
}

std::optional<std::string> charsetParameter(std::string_view contentType) {
  // The search runs on a lower-cased copy, but the value is cut from the original at the same
  // offsets, so it keeps its case.
  std::string lowered = asciiLowercased(contentType);
  size_t at = 0;
  while ((at = lowered.find("charset", at)) != std::string::npos) {
    // Without this check the end of another parameter's name, as in xcharset=utf-8, would match.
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
      // A missing closing quote takes everything up to the end of the text.
      value = std::string(contentType.substr(j + 1, end == std::string_view::npos ? std::string_view::npos : end - j - 1));
    } else {
      size_t end = j;
      while (end < contentType.size() && contentType[end] != ';' && contentType[end] != ' ' && contentType[end] != '\t') ++end;
      value = std::string(contentType.substr(j, end - j));
    }
    // An empty value ends the search and counts as no charset.
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace quillmere::imap
