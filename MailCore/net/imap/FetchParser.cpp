/*
 * Turns the attribute list of a FETCH response into a FetchData. parseFetchAttributes walks the
 * cursor over pairs of name and value; readAttribute stores simple values directly and sends
 * envelopes and body structures through a generic Value tree, which is then read by position. A
 * protocol error inside a value is caught by the walk, which returns to the value's start, skips
 * it and notes it. An error in the syntax around the values leaves the function.
 */
#include "net/imap/FetchParser.h"

#include <optional>
#include <string>

#include "base/ASCII.h"
#include "base/WholeNumber.h"
#include "net/imap/MimeWords.h"
#include "net/imap/ImapError.h"
#include "net/imap/MailDate.h"

namespace quillmere::imap {
namespace {

// Raises the protocol kind, the one that parseFetchAttributes confines to a single attribute.
[[noreturn]] void shapeError(const char* what) {
  throw ImapError(ImapError::Kind::protocol, std::string("malformed server response: ") + what);
}

std::optional<std::string> decodedText(const Value& value) {
  auto text = value.string();
  if (!text) return std::nullopt;
  return decodeHeaderText(*text);
}

// NIL, an empty string and the three placeholder words count alike as a missing part, so that no
// address such as "joe@MISSING_DOMAIN" is put together from them.
bool isMissing(const std::optional<std::string>& part) {
  return !part || part->empty() || *part == "MISSING_DOMAIN" || *part == "MISSING_MAILBOX" ||
         *part == ".MISSING-HOST-NAME.";
}

AddressList addressListFromValue(const Value& value) {
  AddressList list;
  if (value.isNil()) return list;
  if (!value.isList()) shapeError("address list is not a list");
  // The open group is kept by index: the list grows while its members are
  // read, so a pointer into it would dangle after the next push_back.
  constexpr size_t kNoGroup = static_cast<size_t>(-1);
  size_t group = kNoGroup;
  for (const auto& item : value.items) {
    if (!item.isList() || item.items.size() < 4) shapeError("address is not a list of four");
    auto name = item.items[0].string();
    auto mailbox = item.items[2].string();
    auto host = item.items[3].string();
    // A missing host may only be NIL; without this check a list in its place would be taken for
    // the start or end of a group.
    if (!host && !item.items[3].isNil()) shapeError("address host is a list");
    if (!item.items[3].string() && item.items[3].isNil() && item.items[2].isNil()) {
      group = kNoGroup;  // end of a group
      continue;
    }
    if (!host && mailbox) {  // start of a group: the mailbox field holds its name
      AddressEntry entry;
      entry.kind = AddressEntry::Kind::group;
      entry.groupName = decodeHeaderText(*mailbox);
      list.push_back(std::move(entry));
      group = list.size() - 1;
      continue;
    }
    MailboxAddress address;
    if (name) address.name = decodeHeaderText(*name);
    // Kept as an entry of the outer list even while a group is open, with the bare mailbox as its
    // email; the group stays open for the members that follow.
    if (isMissing(mailbox) || isMissing(host)) {
      AddressEntry entry;
      entry.kind = AddressEntry::Kind::unparsable;
      address.email = mailbox.value_or("");
      entry.address = std::move(address);
      list.push_back(std::move(entry));
      continue;
    }
    address.email = *mailbox + "@" + *host;
    if (group != kNoGroup) {
      list[group].members.push_back(std::move(address));
    } else {
      AddressEntry entry;
      entry.address = std::move(address);
      list.push_back(std::move(entry));
    }
  }
  return list;
}

// Keys and values alternate: ("CHARSET" "utf-8") gives charset with the value utf-8. Only the key
// is lowercased. A pair whose key is not text is skipped, an odd item at the end is ignored, and
// anything but a list gives no parameters.
Parameters parametersFromValue(const Value& value) {
  Parameters parameters;
  if (!value.isList()) return parameters;
  for (size_t i = 0; i + 1 < value.items.size(); i += 2) {
    auto key = value.items[i].string();
    auto val = value.items[i + 1].string();
    if (key) parameters.emplace_back(asciiLowercased(*key), val.value_or(""));
  }
  return parameters;
}

// A missing or unreadable number becomes 0, so a bad size or line count does not cost the whole
// body structure.
uint64_t numberFromValue(const Value& value) {
  auto text = value.string();
  if (!text) return 0;
  return decimalDigits(*text).value_or(0);
}

// Expects a type and its parameters, as in ("attachment" ("filename" "a.pdf")). Anything but a
// filled list leaves `body` as it was, without an error.
void readDisposition(const Value& value, BodyStructure& body) {
  if (!value.isList() || value.items.empty()) return;
  if (auto type = value.items[0].string()) body.dispositionType = asciiLowercased(*type);
  if (value.items.size() > 1) body.dispositionParameters = parametersFromValue(value.items[1]);
}

}  // namespace

// Fields are taken by position and those past the tenth are ignored. The subject and the names in
// addresses are decoded; date, in-reply-to and message id are not.
Envelope envelopeFromValue(const Value& value) {
  if (!value.isList() || value.items.size() < 10) shapeError("envelope is not a list of ten");
  const auto& f = value.items;
  Envelope envelope;
  envelope.date = f[0].string();
  envelope.subject = decodedText(f[1]);
  envelope.from = addressListFromValue(f[2]);
  envelope.sender = addressListFromValue(f[3]);
  envelope.replyTo = addressListFromValue(f[4]);
  envelope.to = addressListFromValue(f[5]);
  envelope.cc = addressListFromValue(f[6]);
  envelope.bcc = addressListFromValue(f[7]);
  envelope.inReplyTo = f[8].string();
  envelope.messageID = f[9].string();
  return envelope;
}

// A list as the first item marks a multipart: the leading lists are its parts, and subtype,
// parameters and disposition follow them. The function calls itself for nested parts, so a
// malformed inner part fails the whole structure.
BodyStructure bodyStructureFromValue(const Value& value) {
  if (!value.isList() || value.items.empty()) shapeError("body structure is not a list");
  const auto& f = value.items;
  BodyStructure body;
  if (f[0].isList()) {
    body.isMultipart = true;
    body.type = "multipart";
    size_t i = 0;
    for (; i < f.size() && f[i].isList(); ++i) body.parts.push_back(bodyStructureFromValue(f[i]));
    if (i < f.size()) body.subtype = asciiLowercased(f[i].string().value_or(""));
    if (i + 1 < f.size()) body.parameters = parametersFromValue(f[i + 1]);
    if (i + 2 < f.size()) readDisposition(f[i + 2], body);
    return body;
  }
  if (f.size() < 7) shapeError("body part has fewer than seven fields");
  body.type = asciiLowercased(f[0].string().value_or(""));
  body.subtype = asciiLowercased(f[1].string().value_or(""));
  body.parameters = parametersFromValue(f[2]);
  body.id = f[3].string();
  body.description = f[4].string();
  if (auto encoding = f[5].string()) body.encoding = asciiLowercased(*encoding);
  body.size = numberFromValue(f[6]);
  // Index of the first field after those the type prescribes: 7 for a plain part, 8 for text with
  // its line count, 10 for an enclosed message. The disposition stands one further, so a text part
  // has it at f[9].
  size_t next = 7;
  if (body.type == "text" && f.size() > 7) {
    body.lines = static_cast<uint32_t>(numberFromValue(f[7]));
    next = 8;
  } else if (body.type == "message" && (body.subtype == "rfc822" || body.subtype == "global") && f.size() > 9 &&
             f[7].isList() && f[8].isList()) {
    // The enclosed message's body becomes the single part; its envelope in f[7] is checked for
    // being a list but not kept.
    body.parts.push_back(bodyStructureFromValue(f[8]));
    body.lines = static_cast<uint32_t>(numberFromValue(f[9]));
    next = 10;
  }
  // md5, then disposition
  if (next + 1 < f.size()) readDisposition(f[next + 1], body);
  return body;
}

namespace {

// The value of one attribute named `name`, the space after the name read.
void readAttribute(Cursor& c, const std::string& name, FetchData& fetch) {
  if (name == "UID") {
    fetch.uid = c.number32();
  } else if (name == "FLAGS") {
    // Built aside and stored only when complete, so a bad flag leaves fetch.flags untouched. An
    // empty "()" still sets it, which differs from a response without FLAGS.
    std::vector<std::string> flags;
    c.expect('(');
    while (!c.consume(')')) {
      if (!flags.empty()) c.expectSpace();
      flags.push_back(c.atom());
    }
    fetch.flags = std::move(flags);
  } else if (name == "INTERNALDATE") {
    auto text = c.nstring();
    if (text) fetch.internalDate = parseInternalDate(*text);
  } else if (name == "RFC822.SIZE") {
    fetch.size = c.number64();
  } else if (name == "MODSEQ") {
    c.expect('(');
    fetch.modSeq = c.number64();
    c.expect(')');
  } else if (name == "ENVELOPE") {
    fetch.envelope = envelopeFromValue(c.value());
  } else if (name == "BODYSTRUCTURE" || name == "BODY") {
    fetch.bodyStructure = bodyStructureFromValue(c.value());
  } else if (name == "RFC822.HEADER" || name == "RFC822.TEXT" || name == "RFC822") {
    FetchedSection section;
    // Dropping the seven characters of "RFC822." leaves HEADER or TEXT; plain RFC822 is the whole
    // message, named by an empty section.
    section.section = name == "RFC822" ? "" : name.substr(7);
    section.data = c.nstring();
    fetch.sections.push_back(std::move(section));
  } else {
    c.value();  // an attribute this client does not use
  }
}

}  // namespace

void parseFetchAttributes(Cursor& c, FetchData& fetch) {
  c.expect('(');
  bool first = true;
  while (!c.consume(')')) {
    if (!first) c.expectSpace();
    first = false;
    if (c.atLineEnd()) c.fail("unterminated FETCH attributes");
    size_t nameStart = c.position();
    std::string name;
    while (!c.atEnd()) {
      char ch = c.peek();
      if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' ||
            ch == '-' || ch == '_'))
        break;
      // Upper-cased because the comparisons below and in readAttribute are exact.
      name.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
      c.consume(ch);
    }
    if (c.position() == nameStart) c.fail("expected a FETCH attribute");

    std::optional<FetchedSection> section;
    if ((name == "BODY" || name == "BINARY") && c.peek() == '[') {
      c.expect('[');
      section.emplace();
      // Counts open parentheses, since a ']' within them belongs to the section:
      // BODY[HEADER.FIELDS (SUBJECT)]<0> gives the section "HEADER.FIELDS (SUBJECT)" and the
      // origin 0.
      int depth = 0;
      while (!c.atLineEnd() && (c.peek() != ']' || depth > 0)) {
        char ch = c.peek();
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
        section->section.push_back(ch);
        c.consume(ch);
      }
      c.expect(']');
      if (c.consume('<')) {
        section->origin = c.number32();
        c.expect('>');
      }
    }
    c.expectSpace();
    // One value the client cannot read (a body structure nested past the
    // limit, a malformed envelope) costs that attribute only: the others
    // of the message are still read.
    size_t valueStart = c.position();
    try {
      if (!section) {
        readAttribute(c, name, fetch);
      } else {
        section->data = c.nstring();
        // A BINARY section is read only to get past it.
        if (name == "BODY") fetch.sections.push_back(std::move(*section));
      }
    } catch (const ImapError& error) {
      if (error.kind() != ImapError::Kind::protocol) throw;
      // The failed read may have stopped anywhere in the value, so skipping has to begin again
      // from its start.
      c.moveTo(valueStart);
      c.skipValue();
      fetch.noteUnreadable(name + ": " + error.what());
    }
  }
}

}  // namespace quillmere::imap
