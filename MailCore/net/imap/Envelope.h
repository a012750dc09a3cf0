#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::imap {

// One mailbox of an address list: decoded display name (empty when none) and
// the address as local part "@" domain.
struct MailboxAddress {
  std::string name;
  std::string email;
  bool operator==(const MailboxAddress&) const = default;
};

// An entry of an address header as the server parsed it: a single address, a
// named group with its members, or something the server could not parse
// (no domain), kept only so callers can see it was there.
struct AddressEntry {
  enum class Kind { single, group, unparsable };
  Kind kind = Kind::single;
  MailboxAddress address;                // single (and the raw text of an unparsable entry)
  std::string groupName;                 // group
  std::vector<MailboxAddress> members;   // group
  bool operator==(const AddressEntry&) const = default;
};

using AddressList = std::vector<AddressEntry>;

// Single addresses and group members in header order; unparsable entries are
// dropped.
std::vector<MailboxAddress> flattened(const AddressList& list);

// A Message-ID split at its last "@": <local@domain>.
struct MessageID {
  std::string localPart;
  std::string domain;

  // "<local@domain>", or "<local>" when there is no domain.
  std::string bracketed() const;
  bool operator==(const MessageID&) const = default;

  // Every <...> id in a Message-ID, In-Reply-To or References value, in
  // order. Bare ids without angle brackets are accepted when the value holds
  // nothing else. Comments and junk between ids are skipped.
  static std::vector<MessageID> parseList(std::string_view value);
};

// The ENVELOPE of a message. Text fields are decoded (RFC 2047) to UTF-8.
struct Envelope {
  std::optional<std::string> date;  // the Date header as sent
  std::optional<std::string> subject;
  AddressList from, sender, replyTo, to, cc, bcc;
  std::optional<std::string> inReplyTo;  // raw header value
  std::optional<std::string> messageID;  // raw header value
};

}  // namespace quillmere::imap
