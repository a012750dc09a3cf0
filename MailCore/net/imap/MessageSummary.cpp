/*
 * Builds a MessageSummary from one FETCH result and derives the date, message IDs and flags from
 * it. from() moves the fetched values over, parses the header block if one came, and then uses it
 * to fill address lists the envelope left empty. The date, Message-ID and In-Reply-To lookups try
 * the envelope first and turn to the header when that yields nothing usable. References come from
 * the header alone.
 */
#include "net/imap/MessageSummary.h"

#include "base/ASCII.h"
#include "net/imap/HeaderAddresses.h"
#include "net/imap/MailDate.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {
namespace {

// Absent text and text without a readable ID both give nullopt, so callers go on to the header in
// either case. Of several IDs the first is taken.
std::optional<MessageID> firstID(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  auto ids = MessageID::parseList(*value);
  if (ids.empty()) return std::nullopt;
  return ids.front();
}

// The envelope's address lists the server left empty although the header
// block has the field (Dovecot stops reading a header for the envelope after
// an oversized field), read from the header instead.
void fillAddressesFromHeader(Envelope& envelope, const HeaderFields& headers) {
  // Pointers to members let one loop serve all six lists, each paired with its header name.
  const std::pair<const char*, AddressList Envelope::*> fields[] = {
      {"From", &Envelope::from}, {"Sender", &Envelope::sender}, {"Reply-To", &Envelope::replyTo},
      {"To", &Envelope::to},     {"Cc", &Envelope::cc},         {"Bcc", &Envelope::bcc},
  };
  for (const auto& [name, list] : fields) {
    // A list the server did fill is kept, even if the header reads differently.
    if (!(envelope.*list).empty()) continue;
    if (auto value = headers.value(name)) envelope.*list = parseAddressHeader(*value);
  }
}

}  // namespace

HeaderFields HeaderFields::parse(std::string_view block) {
  HeaderFields header;
  size_t i = 0;
  while (i < block.size()) {
    size_t end = block.find('\n', i);
    std::string_view line = block.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    // A last line without a line break is still read; i then moves to the end of the block and
    // stops the loop.
    i = end == std::string_view::npos ? block.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;  // end of the header
    if ((line[0] == ' ' || line[0] == '\t')) {
      // The leading blank stays, as it separates the joined pieces: "Subject: a" followed by " b"
      // reads "a b". A continuation line before the first field is dropped.
      if (!header.fields_.empty()) header.fields_.back().second.append(line);  // folded
      continue;
    }
    size_t colon = line.find(':');
    // A line with no colon or no name is skipped, so one bad line does not cost the fields after
    // it.
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    std::string_view value = line.substr(colon + 1);
    header.fields_.emplace_back(std::string(name), std::string(value));
  }
  // Trimming waits until the folded lines are joined, since a value may begin on its second line:
  // "Subject:" followed by " hello" gives "hello". A value of blanks only becomes an empty string.
  for (auto& field : header.fields_) {
    auto& value = field.second;
    size_t start = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t");
    value = start == std::string::npos ? std::string() : value.substr(start, last - start + 1);
  }
  return header;
}

// A field that is present but blank gives an empty string; nullopt means there is no such field.
std::optional<std::string> HeaderFields::value(std::string_view name) const {
  for (const auto& [key, value] : fields_) {
    if (equalsIgnoringASCIICase(key, name)) return value;
  }
  return std::nullopt;
}

bool MessageSummary::hasFlag(std::string_view flag) const {
  // Flags that were not fetched also answer false, so false alone does not prove the flag is
  // unset.
  if (!flags) return false;
  for (const auto& f : *flags) {
    if (equalsIgnoringASCIICase(f, flag)) return true;
  }
  return false;
}

std::optional<Date> MessageSummary::date() const {
  if (envelope && envelope->date) {
    // An envelope date that cannot be parsed does not end the search; the header's Date is tried
    // next.
    if (auto date = parseMessageDate(*envelope->date)) return date;
  }
  if (auto header = headers.value("Date")) return parseMessageDate(*header);
  return std::nullopt;
}

// A server may leave an envelope field empty although the header has it (see
// fillAddressesFromHeader): a 10 MB Subject would otherwise cost the message
// its Message-ID.
std::optional<MessageID> MessageSummary::messageID() const {
  if (envelope) {
    if (auto id = firstID(envelope->messageID)) return id;
  }
  return firstID(headers.value("Message-ID"));
}

std::optional<MessageID> MessageSummary::inReplyTo() const {
  if (envelope) {
    if (auto id = firstID(envelope->inReplyTo)) return id;
  }
  return firstID(headers.value("In-Reply-To"));
}

// An IMAP envelope has no References field, so the result is empty unless the header was fetched.
std::vector<MessageID> MessageSummary::references() const {
  if (auto value = headers.value("References")) return MessageID::parseList(*value);
  return {};
}

MessageSummary MessageSummary::from(FetchData fetch) {
  MessageSummary summary;
  summary.sequenceNumber = fetch.sequenceNumber;
  summary.uid = fetch.uid;
  summary.flags = std::move(fetch.flags);
  summary.internalDate = fetch.internalDate;
  summary.size = fetch.size;
  summary.envelope = std::move(fetch.envelope);
  summary.unreadable = std::move(fetch.unreadable);
  if (fetch.bodyStructure) {
    // The parts are derived before the next line moves the structure out of fetch.
    summary.parts = flattenedParts(*fetch.bodyStructure);
    summary.bodyStructure = std::move(fetch.bodyStructure);
  }
  for (const auto& section : fetch.sections) {
    // Only the section named exactly HEADER counts, not a subset such as HEADER.FIELDS, and one
    // without data is passed over.
    if (section.data && equalsIgnoringASCIICase(section.section, "HEADER")) {
      summary.headers = HeaderFields::parse(*section.data);
    }
  }
  // Must come after the loop, which is what fills summary.headers.
  if (summary.envelope) fillAddressesFromHeader(*summary.envelope, summary.headers);
  return summary;
}

}  // namespace quillmere::imap
