/*
 * Builds the Email value by copying the message field by field, falling back to the account for
 * the sender address and to a generated Message-ID. The small helpers convert address lists and
 * join reference ids; nothing here touches the network or the store.
 */
#include "engine/OutgoingEmail.h"

#include "net/smtp/MessageBuilder.h"

namespace quillmere {
namespace {

Email::Mailbox mailbox(const Address& address) { return Email::Mailbox{address.name, address.email}; }

std::vector<Email::Mailbox> mailboxes(const std::vector<Address>& addresses) {
  std::vector<Email::Mailbox> result;
  result.reserve(addresses.size());
  for (const auto& address : addresses) result.push_back(mailbox(address));
  return result;
}

// The space goes in only once there is text, so an empty list gives "" and one id gets no padding.
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

}  // namespace

Email makeEmail(const OutgoingMessage& message, const Account& account) {
  Email email;
  email.sender.name = account.displayName;
  // A fromAddress that is set but empty counts as unset.
  email.sender.address =
      message.fromAddress && !message.fromAddress->empty() ? *message.fromAddress : account.address;
  email.to = mailboxes(message.to);
  email.cc = mailboxes(message.cc);
  email.bcc = mailboxes(message.bcc);
  email.subject = message.subject;
  email.text = message.text;
  email.html = message.html;
  for (const auto& file : message.attachments) {
    email.attachments.push_back(
        Email::Attachment{file.filename, file.mimeType, std::string(file.data.begin(), file.data.end()), {}, false});
  }
  if (message.inReplyTo && !message.inReplyTo->empty()) email.extraHeaders.emplace_back("In-Reply-To", *message.inReplyTo);
  if (!message.references.empty()) email.extraHeaders.emplace_back("References", joined(message.references));
  // The domain comes from the account even when From is an alias. Without a valid id, each call
  // asks for a new one, so reuse one Email where the id must match.
  email.messageID = message.messageID && MessageBuilder::isValidMessageID(*message.messageID)
                        ? *message.messageID
                        : MessageBuilder::newMessageID(account.address);
  return email;
}

}  // namespace quillmere
