#pragma once

#include <string>

#include "model/Date.h"
#include "model/Error.h"
#include "net/smtp/Email.h"

namespace quillmere {

// Renders an Email as an RFC 5322 message with CRLF line ends, ready for
// SMTP DATA or an IMAP append:
// - From, To, Cc (never Bcc), Subject, Date, Message-ID, MIME-Version and
//   the extra headers; non-ASCII text is RFC 2047 encoded, file names
//   RFC 2231 encoded.
// - text/plain, or multipart/alternative with the HTML; attachments make a
//   multipart/mixed around it, inline attachments with a content ID a
//   multipart/related around the HTML.
// - Only 7-bit lines of at most 998 octets: bodies go quoted-printable or
//   base64 when they need it, attachments always base64.
// - CR, LF and other control characters in names, addresses, the subject,
//   header values and file names become spaces, so no input can start a
//   header or a part of its own.
// Throws MessageBuildError for a Message-ID or extra header that cannot be
// written. Any thread.
namespace MessageBuilder {

// `now` dates a message whose email.date is absent.
std::string build(const Email& email, const Clock& now = systemClock());

// The domain of a Message-ID made for an address that gives none.
inline constexpr const char* kFallbackDomain = "quillmere.app";

// A new Message-ID "<UUID@domain>" with the domain of the given address
// (or kFallbackDomain when it has none that a Message-ID can carry).
std::string newMessageID(const std::string& address);

// True for "<local@domain>" without spaces or control characters.
bool isValidMessageID(const std::string& messageID);

}  // namespace MessageBuilder

class MessageBuildError : public Error {
 public:
  using Error::Error;
};

}  // namespace quillmere
