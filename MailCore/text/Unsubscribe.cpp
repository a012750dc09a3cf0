/*
 * Picks the first usable web, one-click and mail targets out of a stored header value, and takes a
 * mail target apart into address and subject. parse removes the one-click marker, cuts the rest at
 * commas and keeps a piece only after its characters, scheme and, for web targets, host have been
 * checked. mailtoParts works later on the target parse kept. It splits before it percent-decodes,
 * so an encoded "&" or "?" stays part of the text it stands in.
 */
#include "text/Unsubscribe.h"

#include <algorithm>
#include <cctype>

#include "base/ASCII.h"
#include "base/Hex.h"
#include "base/PercentCoding.h"
#include "base/Unicode.h"

namespace quillmere {
namespace {

bool isSchemeCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The characters RFC 3986 allows in a URI, with "%" only before two hex digits.
bool isValidURLText(std::string_view text) {
  static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text, so "%4" at the end is refused. The loop's own step
      // moves past the "%" and the line below past the digits.
      if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return false;
      i += 2;
    } else if (!std::isalnum(static_cast<unsigned char>(c)) && allowed.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// The scheme in lower case, or empty when the text has none.
std::string schemeOf(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!isSchemeCharacter(c)) return {};
    scheme += asciiLower(c);
  }
  return scheme;
}

// A web target must name a host to be of any use: "https:foo" is skipped.
bool hasHost(std::string_view url, size_t schemeLength) {
  // Skips the scheme and its colon; schemeLength must come from schemeOf on the same URL, or the
  // cut falls elsewhere.
  std::string_view rest = url.substr(schemeLength + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  return !authority.empty() && authority.front() != ':';
}

// Percent-decoded text; absent for a broken escape or bytes that are not UTF-8.
std::optional<std::string> decodedText(std::string_view text) {
  auto decoded = percentDecoded(text);
  if (!decoded || !Unicode::isValidUTF8(*decoded)) return std::nullopt;
  return decoded;
}

// The parameter is unsigned so that UTF-8 bytes from 0x80 up don't turn negative and pass for
// control characters.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Takes off angle brackets along with white space, at the ends only. A space inside the piece
// stays and makes isValidURLText refuse it.
std::string_view trimmed(std::string_view piece) {
  static constexpr std::string_view trim = " <>\n\t\r";
  size_t start = piece.find_first_not_of(trim);
  if (start == std::string_view::npos) return {};
  size_t end = piece.find_last_not_of(trim);
  return piece.substr(start, end - start + 1);
}

}  // namespace

Unsubscribe Unsubscribe::parse(std::string_view stored) {
  Unsubscribe result;
  if (stored.empty()) return result;

  std::string value(stored);
  bool marked = false;
  // The marker must go before the split, or it would stay attached to the last target as a
  // fragment. The search resumes where the marker stood, so two in a row are both removed.
  for (size_t at = value.find(oneClickMarker); at != std::string::npos; at = value.find(oneClickMarker, at)) {
    marked = true;
    value.erase(at, oneClickMarker.size());
  }

  // The views below point into value, which must not change from here on.
  std::string_view rest = value;
  while (true) {
    size_t comma = rest.find(',');
    std::string_view url = trimmed(rest.substr(0, comma));
    if (!url.empty() && isValidURLText(url)) {
      std::string scheme = schemeOf(url);
      if ((scheme == "http" || scheme == "https") && hasHost(url, scheme.size())) {
        if (!result.web) result.web = std::string(url);
        if (marked && scheme == "https" && !result.oneClick) result.oneClick = std::string(url);
      } else if (scheme == "mailto" && !result.mailto) {
        result.mailto = std::string(url);
      }
    }
    // Must come before the next line: npos + 1 wraps to 0, nothing would be removed and the loop
    // would never end.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return result;
}

std::optional<Unsubscribe::MailtoParts> Unsubscribe::mailtoParts() const {
  if (!mailto) return std::nullopt;
  std::string_view rest = std::string_view(*mailto).substr(mailto->find(':') + 1);
  if (size_t fragment = rest.find('#'); fragment != std::string_view::npos) rest = rest.substr(0, fragment);
  size_t question = rest.find('?');
  std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);

  auto address = decodedText(rest.substr(0, question));
  if (!address || address->find('@') == std::string::npos) return std::nullopt;
  // A decoded line break would let the list add headers to the mail we send.
  if (std::any_of(address->begin(), address->end(), [](char c) { return isControl(c); })) return std::nullopt;

  MailtoParts parts{*address, "unsubscribe"};
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t equals = item.find('=');
    if (equals == std::string_view::npos) continue;  // an item without a value
    auto name = decodedText(item.substr(0, equals));
    // A broken escape in an item's name gives up on the whole target, but only for items up to the
    // first subject; later ones are not read.
    if (!name) return std::nullopt;
    if (!equalsIgnoringASCIICase(*name, "subject")) continue;
    auto subject = decodedText(item.substr(equals + 1));
    if (!subject) return std::nullopt;
    // A control character in the subject becomes a space instead of refusing the mail, so
    // "a%0D%0ABcc:" turns into "a  Bcc:" on one line.
    std::replace_if(subject->begin(), subject->end(), [](char c) { return isControl(c); }, ' ');
    parts.subject = *subject;
    break;
  }
  return parts;
}

}  // namespace quillmere
