#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Date.h"

namespace quillmere {

// One outgoing message as the SMTP client sends it and MessageBuilder
// renders it. Plain data: text is UTF-8, addresses are bare
// ("user@example.com"). Bcc recipients receive the message but never appear
// in it.
struct Email {
  struct Mailbox {
    std::string name;  // display name, may be empty
    std::string address;
  };

  struct Attachment {
    std::string fileName;
    std::string mimeType;  // "type/subtype"; anything else is sent as application/octet-stream
    std::string data;      // the bytes
    std::string contentID;  // without angle brackets; empty for none
    bool isInline = false;
  };

  Mailbox sender;
  std::vector<Mailbox> to;
  std::vector<Mailbox> cc;
  std::vector<Mailbox> bcc;
  std::string subject;
  std::string text;
  std::optional<std::string> html;
  std::vector<Attachment> attachments;
  // Further headers in order, e.g. In-Reply-To and References.
  std::vector<std::pair<std::string, std::string>> extraHeaders;
  std::string messageID;  // "<local@domain>"
  std::optional<Date> date;  // the send time when absent

  // Every address the message is delivered to: To, Cc and Bcc in order,
  // each address once (compared without regard to case).
  std::vector<std::string> envelopeRecipients() const;
};

}  // namespace quillmere
