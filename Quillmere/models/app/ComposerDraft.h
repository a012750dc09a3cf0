#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Address.h"
#include "model/MessageDetail.h"
#include "model/OutgoingMessage.h"
#include "model/UUID.h"
#include "models/base/SnoozeOption.h"

namespace quillmere {

// What one composer edits: a new message, a reply, a forward or a stored
// draft opened again. A plain value; equality over every field. The
// builders set every field; nothing has a default a builder relies on.
struct ComposerDraft {
  UUID id = UUID::random();  // this composer instance; its save handler is registered under it
  std::string title;         // "New message", "Reply", "Reply all", "Forward" or "Draft"
  std::string accountID;     // the sending account
  std::string to;            // editable text: Address::formatted joined by ", "
  std::string cc;
  std::string bcc;
  std::string subject;
  std::string body;                  // what the user writes; starts with the signature block
  std::string quote;                 // the replied or forwarded text shown below the body
  std::optional<std::string> html;   // the body as HTML, set by the rich-text editor; never the quote
  std::optional<std::int64_t> draftID;       // the local draft row once stored
  std::optional<std::int64_t> editingRowID;  // the server draft this composer replaces
  std::vector<OutgoingMessage::File> attachments;
  std::optional<std::string> inReplyTo;
  std::vector<std::string> references;
  std::optional<std::int64_t> repliedRowID;
  // The conversation the reply was written under: it docks under that one
  // alone, and closes (saved) when that one leaves the reader. Not stored.
  std::optional<std::string> repliedThreadID;
  std::optional<std::string> fromAddress;  // absent: the account's own address
  std::optional<FollowUpOption> followUp;  // reminder to set when the message is sent
  bool opensAI = false;

  bool operator==(const ComposerDraft&) const = default;
};

// The stateless rules that turn messages into drafts and drafts into
// outgoing messages. Pure; any thread.
namespace Composer {

// The addresses rendered with Address::formatted, joined by ", ".
std::string joined(const std::vector<Address>& addresses);

// "Re: " in front unless the subject already begins with "re:" in any case.
std::string replySubject(const std::string& subject);
// "Fwd: " in front unless the subject already begins with "fwd:" in any case.
std::string forwardSubject(const std::string& subject);

// The message's text, or the plain text of its HTML when the text is empty.
std::string readableText(const MessageDetail& message);

// Every line of the text, split at line feeds (empty lines kept), with
// "> " in front, joined by "\n".
std::string quotedLines(std::string_view text);

// "On <date>, <name or address> wrote:\n" and the quoted lines of the
// message's readable text. `date` is the message's date already formatted.
std::string replyQuote(const MessageDetail& message, const std::string& date);

// The "---------- Forwarded message ----------" block (From, Date, Subject,
// To; no Cc), a blank line and the message's readable text.
std::string forwardQuote(const MessageDetail& message, const std::string& date);

// Who a reply goes to.
struct Recipients {
  std::vector<Address> to;
  std::vector<Address> cc;
};

// The message a reply answers: the newest outside the drafts folder not
// written from `ownAddress`, else the newest outside the drafts folder;
// none when every message is a draft. `messages` are oldest first;
// addresses compare without regard to case.
const MessageDetail* replyTarget(const std::vector<MessageDetail>& messages, std::string_view ownAddress);

// The recipients of a reply (to all) to the target. Mail from someone else
// goes to its Reply-To address (without a name) or its sender, never to
// `ownAddress`; mail the account wrote goes to its To list as it stands.
// Cc only for `all`: the target's To and Cc (mail from someone else) or
// its Cc (the account's own mail), without the own address and the
// addresses already in To. Aliases do not count as the own address.
Recipients replyRecipients(const MessageDetail& target, std::string_view ownAddress, bool all);

// Whether a draft holds something worth storing, by the first rule that
// applies: a body other than the signature; attachments; a reply never on
// its own; a subject of a fresh message; else a To address.
bool hasContent(const ComposerDraft& draft, std::string_view signature);

// The draft as stored: the body with the quote below it as text, the HTML
// as the editor made it (no quote), no send time and no Message-ID.
OutgoingMessage storedMessage(const ComposerDraft& draft);

// The draft as sent: as stored, but the HTML (when there is any) also gets
// the quote as an escaped blockquote, and the send time is `scheduledFor`.
OutgoingMessage sentMessage(const ComposerDraft& draft, std::optional<Date> scheduledFor);

// The blockquote appended to a sent reply's HTML.
std::string quotedReplyBlock(std::string_view quote);

// A fresh draft that carries a stored or withdrawn message: recipients,
// subject, its text as the body (any quote already inside), attachments
// and reply headers; nothing else.
ComposerDraft draftFromMessage(const OutgoingMessage& message, std::string title);

}  // namespace Composer
}  // namespace quillmere
