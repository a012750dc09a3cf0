/*
 * Converts an outgoing message and its attached files to and from JSON objects. The library finds
 * these overloads by argument type, so writing the message's attachment list calls the File form
 * for each element, and decodeValue does the same on reading. The keys in each pair of functions
 * must match.
 */
#include "model/OutgoingMessage.h"

#include "model/JSON.h"

namespace quillmere {

void to_json(JSON& json, const OutgoingMessage::File& file) {
  json = JSON{{"filename", file.filename}, {"mimeType", file.mimeType}, {"data", base64Encoded(file.data)}};
}

void from_json(const JSON& json, OutgoingMessage::File& file) {
  file.filename = requiredField<std::string>(json, "filename");
  file.mimeType = requiredField<std::string>(json, "mimeType");
  auto data = base64Decoded(requiredField<std::string>(json, "data"));
  // base64Decoded reports failure by an empty optional, so it is turned into the error that
  // callers expect, with the key in front as requiredField would put it.
  if (!data) throw DecodingError("data: not valid Base64");
  file.data = std::move(*data);
}

void to_json(JSON& json, const OutgoingMessage& message) {
  // This assignment replaces the whole value with a new object, so the optional keys can be added
  // only after it.
  json = JSON{{"accountID", message.accountID},
              {"to", message.to},
              {"cc", message.cc},
              {"bcc", message.bcc},
              {"subject", message.subject},
              {"text", message.text},
              {"attachments", message.attachments},
              {"references", message.references}};
  setOptional(json, "html", message.html);
  setOptional(json, "inReplyTo", message.inReplyTo);
  setOptional(json, "repliedMessageRowID", message.repliedMessageRowID);
  setOptional(json, "scheduledFor", message.scheduledFor);
  setOptional(json, "messageID", message.messageID);
  setOptional(json, "fromAddress", message.fromAddress);
}

// Fields are assigned as they are read, so an exception leaves the message partly filled.
// decodeValue reads into a local value, which is then discarded.
void from_json(const JSON& json, OutgoingMessage& message) {
  message.accountID = requiredField<std::string>(json, "accountID");
  message.to = requiredField<std::vector<Address>>(json, "to");
  message.cc = requiredField<std::vector<Address>>(json, "cc");
  message.bcc = requiredField<std::vector<Address>>(json, "bcc");
  message.subject = requiredField<std::string>(json, "subject");
  message.text = requiredField<std::string>(json, "text");
  message.html = optionalField<std::string>(json, "html");
  message.attachments = requiredField<std::vector<OutgoingMessage::File>>(json, "attachments");
  message.inReplyTo = optionalField<std::string>(json, "inReplyTo");
  message.references = requiredField<std::vector<std::string>>(json, "references");
  // Read as a 64-bit integer, so large row ids keep all their digits and a fraction such as 1.5 is
  // refused.
  message.repliedMessageRowID = optionalField<std::int64_t>(json, "repliedMessageRowID");
  message.scheduledFor = optionalField<Date>(json, "scheduledFor");
  message.messageID = optionalField<std::string>(json, "messageID");
  message.fromAddress = optionalField<std::string>(json, "fromAddress");
}

}  // namespace quillmere
