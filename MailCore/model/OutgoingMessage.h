#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "model/Address.h"
#include "model/Date.h"

namespace quillmere {

// One message to send, or the content of a local draft. A plain value;
// equality over all fields. Its JSON form is the payload of outbox items and
// local drafts; attachments travel inside it as Base64.
struct OutgoingMessage {
  // One attached file with its whole content.
  struct File {
    std::string filename;
    std::string mimeType;
    Bytes data;

    bool operator==(const File&) const = default;
  };

  std::string accountID;  // the sending account
  std::vector<Address> to;
  std::vector<Address> cc;
  std::vector<Address> bcc;
  std::string subject;
  std::string text;                 // plain-text body
  std::optional<std::string> html;  // sent beside the text; absent for plain text
  std::vector<File> attachments;
  std::optional<std::string> inReplyTo;  // Message-ID of the message answered
  std::vector<std::string> references;   // for the References header
  std::optional<std::int64_t> repliedMessageRowID;  // marked answered once this is sent
  std::optional<Date> scheduledFor;                 // send-later time; absent to send now
  std::optional<std::string> messageID;    // set in advance when something must refer to it
  std::optional<std::string> fromAddress;  // one of Account::sendingAddresses(); absent or empty: the account's own

  bool operator==(const OutgoingMessage&) const = default;
};

// JSON forms. File: "filename", "mimeType", "data" (Base64), all required.
// OutgoingMessage: "accountID", "to", "cc", "bcc", "subject", "text",
// "attachments", "references" required; "html", "inReplyTo",
// "repliedMessageRowID", "scheduledFor", "messageID", "fromAddress" left out
// when absent and read as absent when missing or null.
void to_json(nlohmann::json& json, const OutgoingMessage::File& file);
void from_json(const nlohmann::json& json, OutgoingMessage::File& file);
void to_json(nlohmann::json& json, const OutgoingMessage& message);
void from_json(const nlohmann::json& json, OutgoingMessage& message);

}  // namespace quillmere
