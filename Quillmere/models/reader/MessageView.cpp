/*
 * Works out what the reader shows for one message: sender and recipient lines, warnings, the
 * preview, the kind of body and the unsubscribe texts. The HTML questions are answered by
 * searching a lower-cased copy for telling substrings, not by parsing. Inline images are filled in
 * by a single pass that copies the HTML and swaps the references it can resolve. Nothing is kept
 * between calls, and the message is never changed.
 */
#include "models/reader/MessageView.h"

#include <algorithm>

#include "base/ASCII.h"
#include "base/PercentCoding.h"
#include "text/HTMLText.h"
#include "text/ScamCheck.h"
#include "text/Unsubscribe.h"

namespace quillmere::MessageView {

namespace {

// Fixed ASCII sets: std::isspace and std::isalnum depend on the locale and are undefined for
// negative char values, which UTF-8 bytes can be.
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
constexpr bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

size_t skipSpace(std::string_view text, size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// An optional quote, then "http:" or "https:", at `at` of lower-cased text.
bool startsWebAddress(std::string_view lower, size_t at) {
  if (at < lower.size() && (lower[at] == '"' || lower[at] == '\'')) ++at;
  // The std::min keeps the offset within the text, since substr throws beyond its end.
  const auto rest = lower.substr(std::min(at, lower.size()));
  return rest.starts_with("http:") || rest.starts_with("https:");
}

// Ends of a "cid:" reference: where an attribute value or url() stops.
constexpr bool endsReference(char c) {
  return isSpace(c) || c == '"' || c == '\'' || c == '`' || c == ')' || c == '>' || c == '<';
}

}  // namespace

const std::string& senderName(const MessageDetail& message) { return message.from.displayName(); }

std::string recipientLine(const MessageDetail& message) {
  std::vector<std::string> names;
  for (const auto* list : {&message.to, &message.cc})
    for (const auto& address : *list) names.push_back(address.displayName());
  if (names.empty()) return "To undisclosed recipients";
  auto join = [&](size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? ", " : "") + names[i];
    return out;
  };
  // Four names are all shown, so the short form starts at five with "and 2 more" and never says "1
  // more".
  if (names.size() <= 4) return "To " + join(names.size());
  return "To " + join(3) + " and " + std::to_string(names.size() - 3) + " more";
}

std::optional<std::string> scamWarning(const MessageDetail& message, const std::vector<Account>& accounts) {
  // The accounts are checked before ScamCheck runs, so mail from the user's own addresses gets no
  // warning whatever its display name.
  const std::string sender = asciiLowercased(message.from.email);
  for (const auto& account : accounts)
    for (const auto& address : account.sendingAddresses())
      if (asciiLowercased(address) == sender) return std::nullopt;
  return ScamCheck::warning(message.from.name, message.from.email);
}

std::string scamDetail(const std::string& warning) {
  return warning + " Don't click links or share codes unless you're sure.";
}

std::vector<AttachmentInfo> visibleAttachments(const MessageDetail& message) {
  std::vector<AttachmentInfo> visible;
  for (const auto& attachment : message.attachments)
    if (!attachment.isInline) visible.push_back(attachment);
  return visible;
}

std::string snippet(const MessageDetail& message) {
  if (!message.text.empty()) return HTMLText::snippet(message.text, kSnippetLength);
  return HTMLText::snippet(HTMLText::plainText(message.html), kSnippetLength);
}

Body body(const MessageDetail& message) {
  // This test comes first because a body not yet loaded may have empty HTML, which would otherwise
  // count as plain.
  if (!message.isBodyLoaded) return Body::loading;
  return message.html.empty() ? Body::plain : Body::html;
}

bool isOnPaper(std::string_view html) {
  const std::string lower = asciiLowercased(html);
  // "background" covers the attribute as well as CSS properties such as background-color.
  return lower.find("<table") != std::string::npos || lower.find("bgcolor") != std::string::npos ||
         lower.find("background") != std::string::npos;
}

bool hasRemoteContent(std::string_view html) {
  const std::string lower = asciiLowercased(html);
  const std::string_view text = lower;
  for (std::string_view word : {std::string_view("src"), std::string_view("background")}) {
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      size_t next = skipSpace(text, at + word.size());
      // Spaces are allowed on both sides of the equals sign, so src = "https: counts, while a
      // "cid:" or "data:" source doesn't. A miss moves on to the next occurrence of the word.
      if (next < text.size() && text[next] == '=' && startsWebAddress(text, skipSpace(text, next + 1))) return true;
    }
  }
  for (size_t at = text.find("url("); at != std::string_view::npos; at = text.find("url(", at + 1))
    if (startsWebAddress(text, skipSpace(text, at + 4))) return true;
  return false;
}

bool refersToInlineImages(std::string_view html) {
  return asciiLowercased(html).find("cid:") != std::string::npos;
}

std::string replacingInlineImages(std::string_view html, const std::map<std::string, std::string>& images) {
  // Holds pointers into `images`, which outlives the call. Keys that differ only in case fall
  // together, and the last in map order wins.
  std::map<std::string, const std::string*> byID;
  for (const auto& [id, url] : images) byID[asciiLowercased(id)] = &url;
  // Positions found here are used to cut `html`, so both must have the same length.
  const std::string lower = asciiLowercased(html);
  std::string out;
  out.reserve(html.size());
  size_t copied = 0;
  for (size_t at = lower.find("cid:"); at != std::string::npos; at = lower.find("cid:", at + 1)) {
    // A letter or digit in front means "cid:" is the tail of a longer word, as in "acid:".
    if (at > 0 && isAlnum(lower[at - 1])) continue;
    size_t end = at + 4;
    while (end < lower.size() && !endsReference(lower[end])) ++end;
    const std::string id = lower.substr(at + 4, end - at - 4);
    if (id.empty()) continue;
    auto found = byID.find(id);
    if (found == byID.end()) {
      // Content ids may be written percent-encoded in the reference.
      if (auto decoded = percentDecoded(id)) found = byID.find(asciiLowercased(*decoded));
    }
    // An unknown id is left as written: `copied` doesn't move, so the next append or the final one
    // carries it over.
    if (found == byID.end()) continue;
    out.append(html.substr(copied, at - copied));
    out += *found->second;
    copied = end;
    // The loop adds one, so the search resumes at `end`. For src="cid:Logo" that is the closing
    // quote, and the inserted URL is never searched.
    at = end - 1;
  }
  out.append(html.substr(copied));
  return out;
}

std::string unsubscribeTitle(const MessageDetail& message) {
  return "Unsubscribe from " + senderName(message) + "?";
}

std::string unsubscribeMessage(const MessageDetail& message) {
  const auto name = senderName(message);
  // One-click senders get the text about an immediate stop; otherwise the text names the first To
  // address, or "you" when there is none.
  if (Unsubscribe::parse(message.listUnsubscribe).oneClick)
    return "Quillmere tells " + name + " to stop, right now. No web page to visit.";
  const std::string whom = message.to.empty() ? "you" : message.to.front().email;
  return "Quillmere will ask " + name + " to remove " + whom + " from this list.";
}

}  // namespace quillmere::MessageView
