#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Base64.h"

// Stateless decoders of body parts: transfer encodings, and a part's bytes
// as text (charsets are net/imap/Charset.h, header text net/imap/MimeWords.h).
// All results are UTF-8 (text) or raw bytes (parts). Any thread.
namespace quillmere::imap {

// Base64 as mail carries it (see base64DecodedLeniently) and standard Base64.
inline std::optional<std::string> decodeBase64(std::string_view text) { return base64DecodedLeniently(text); }
inline std::string encodeBase64(std::string_view bytes) { return base64Encoded(bytes); }

// Quoted-printable (RFC 2045): "=XX" escapes and soft line breaks. A "="
// that starts no valid escape is kept as it stands.
std::string decodeQuotedPrintable(std::string_view text);

// Undoes a Content-Transfer-Encoding (compared without regard to case):
// base64 and quoted-printable are decoded; 7bit, 8bit, binary, none or an
// unknown name leave the bytes as they are, as does base64 that cannot be
// decoded.
std::string decodeTransferEncoding(std::string_view bytes, std::optional<std::string_view> encoding);

// A body part's bytes as text: transfer encoding undone, then read in the
// part's charset (an unknown charset counts as UTF-8); failing that UTF-8,
// Windows-1252, ISO-8859-1 and ASCII in turn. Absent when nothing reads it.
std::optional<std::string> decodePartText(std::string_view bytes, std::string_view contentType,
                                          std::optional<std::string_view> encoding);

}  // namespace quillmere::imap
