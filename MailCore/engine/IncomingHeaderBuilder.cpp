/*
 * Turns one fetched message summary into the header record the store takes. MIME parts are sorted
 * first, into at most one plain text body, one HTML body and a list of attachments. Identifiers,
 * envelope fields, date, flags and the unsubscribe header follow, with fallbacks where the summary
 * lacks a value. No state is kept between messages; only the list of fetch items is built once and
 * shared.
 */
#include "engine/IncomingHeaderBuilder.h"

#include <algorithm>

#include "base/ASCII.h"
#include "engine/StoredPart.h"

namespace quillmere {
namespace {

// The content type up to ";", trimmed and lower-cased.
std::string bareType(const std::string& contentType) {
  // Without a ";" find gives npos and substr keeps the whole string. " Text/HTML; charset=utf-8"
  // ends as "text/html".
  std::string type = contentType.substr(0, contentType.find(';'));
  auto first = type.find_first_not_of(" \t\r\n");
  auto last = type.find_last_not_of(" \t\r\n");
  // Empty or blank input stops here, before the length below is computed from npos.
  if (first == std::string::npos) return "";
  return asciiLowercased(type.substr(first, last - first + 1));
}

std::optional<std::string> headerValue(const imap::HeaderFields& headers, std::string_view name) {
  return headers.value(name);  // compared without regard to case
}

}  // namespace

const imap::FetchItems& headerFetchItems() {
  static const imap::FetchItems items = imap::FetchItems::headers();
  return items;
}

std::optional<IncomingHeader> makeIncomingHeader(const imap::MessageSummary& summary, Date now) {
  if (!summary.uid) return std::nullopt;
  IncomingHeader header;
  header.uid = *summary.uid;

  std::optional<StoredPart> text;
  std::optional<StoredPart> html;
  for (const auto& part : summary.parts) {
    std::string type = bareType(part.contentType);
    std::string disposition = asciiLowercased(part.disposition.value_or(""));
    bool isAttachment = disposition.starts_with("attachment");
    bool untitled = !part.filename || part.filename->empty();
    std::string section = part.sectionText();
    // A text part with a filename or an attachment disposition is never taken as the body; it is
    // listed as an attachment.
    if (!isAttachment && untitled) {
      if (type == "text/plain" && !text) {
        text = StoredPart{section, part.contentType, part.encoding};
        continue;
      }
      if (type == "text/html" && !html) {
        html = StoredPart{section, part.contentType, part.encoding};
        continue;
      }
      // Reached also by a second untitled text/plain or text/html part. Without a content ID such
      // a part is dropped, as is an untitled text/calendar, while an untitled image/png is kept.
      bool keep = part.contentID || type.starts_with("image/") || type.starts_with("application/");
      if (!keep) continue;
    }
    AttachmentInfo attachment;
    attachment.section = section;
    attachment.filename = part.suggestedFilename;
    attachment.mimeType = type;
    attachment.size = static_cast<std::int64_t>(part.size.value_or(0));
    attachment.contentID = part.contentID;
    attachment.isInline = !isAttachment && part.contentID && type.starts_with("image/");
    attachment.encoding = part.encoding;
    header.attachments.push_back(std::move(attachment));
  }
  std::vector<StoredPart> bodyParts;
  if (html) bodyParts.push_back(*html);
  if (text) bodyParts.push_back(*text);
  // A failed encoding costs only the list of body parts; the rest of the header still reaches the
  // store.
  try {
    header.bodyParts = StoredPart::encodeList(bodyParts);
  } catch (...) {
    header.bodyParts.clear();
  }

  if (auto id = summary.messageID()) header.messageID = id->bracketed();
  if (auto id = summary.inReplyTo()) header.inReplyTo = id->bracketed();
  for (const auto& id : summary.references()) header.references.push_back(id.bracketed());

  if (summary.envelope) {
    const auto& envelope = *summary.envelope;
    header.subject = envelope.subject.value_or("");
    auto from = addresses(envelope.from);
    // Address takes the name first, so "unknown" stands as the email, the same as when there is no
    // envelope at all.
    header.from = from.empty() ? Address{"", "unknown"} : from.front();
    header.to = addresses(envelope.to);
    header.cc = addresses(envelope.cc);
    auto replyTo = addresses(envelope.replyTo);
    if (!replyTo.empty()) header.replyTo = replyTo.front().email;
  } else {
    header.from = Address{"", "unknown"};
  }
  header.date = summary.date().value_or(summary.internalDate.value_or(now));
  header.seen = summary.hasFlag("\\Seen");
  header.flagged = summary.hasFlag("\\Flagged");
  header.answered = summary.hasFlag("\\Answered");
  header.draft = summary.hasFlag("\\Draft");
  header.size = static_cast<std::int64_t>(summary.size.value_or(0));

  std::string unsubscribe = headerValue(summary.headers, "list-unsubscribe").value_or("");
  // The post header counts only beside a non-empty List-Unsubscribe; alone it leaves the field
  // empty.
  if (!unsubscribe.empty()) {
    auto post = headerValue(summary.headers, "list-unsubscribe-post");
    if (post && asciiLowercased(*post).find("one-click") != std::string::npos) unsubscribe += "\n#one-click";
  }
  header.listUnsubscribe = unsubscribe;
  return header;
}

}  // namespace quillmere
