/*
 * Builds the sentences that SMTP failures show to the user. A refusal combines a phrase chosen by
 * stage with the server's code and text, whereas a network failure brings its own finished
 * description. Text from the server and quoted addresses pass through the same cleaning first, so
 * they cannot break up the sentence.
 */
#include "net/smtp/SmtpError.h"

#include "platform/Log.h"

namespace quillmere {
namespace {

std::string describe(SmtpError::Stage stage, const std::string& subject) {
  switch (stage) {
    case SmtpError::Stage::greeting: return "The server refused the connection";
    case SmtpError::Stage::hello: return "The server refused the greeting";
    case SmtpError::Stage::startTLS: return "The server could not start a secure connection";
    case SmtpError::Stage::authentication: return "The server rejected the sign-in";
    case SmtpError::Stage::mailFrom: return "The server refused the sender " + subject;
    case SmtpError::Stage::recipient: return "The server refused the recipient " + subject;
    case SmtpError::Stage::data:
    case SmtpError::Stage::message: return "The server refused the message";
    case SmtpError::Stage::quit: return "The server failed to end the session";
  }
  return "The server refused";
}

// The four endings by what is known: 550 with "No such user" gives " (550 No such user).", a code
// alone " (550).", text alone ": text." and neither just a full stop.
std::string withServerText(std::string sentence, int code, const std::string& text) {
  if (code > 0 && !text.empty()) return sentence + " (" + std::to_string(code) + " " + text + ").";
  if (code > 0) return sentence + " (" + std::to_string(code) + ").";
  if (!text.empty()) return sentence + ": " + text + ".";
  return sentence + ".";
}

}  // namespace

std::string SmtpError::cleaned(const std::string& text) {
  std::string result = Log::excerpt(text);
  for (char& c : result) {
    // The cast matters where char is signed: bytes of UTF-8 text would be negative there, count as
    // below 0x20 and turn into spaces.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

SmtpError::SmtpError(Stage stage, int code, const std::string& serverText, const std::string& subject)
    : SmtpError(stage, code, serverText, subject, describe(stage, cleaned(subject))) {}

SmtpError::SmtpError(Stage stage, int code, const std::string& serverText, const std::string& subject,
                     std::string description)
    : Error(withServerText(std::move(description), code, cleaned(serverText))),
      stage_(stage),
      code_(code),
      serverText_(cleaned(serverText)) {}

// Takes the description as it is, without cleaning or a stage phrase. The code is 0 because no
// server reply stands behind it.
SmtpError::SmtpError(Kind kind, Stage stage, std::string description)
    : Error(std::move(description)), kind_(kind), stage_(stage), code_(0) {}

SmtpError SmtpError::connectionFailure(Kind kind, Stage stage, std::string description) {
  return SmtpError(kind, stage, std::move(description));
}

SmtpAuthenticationError::SmtpAuthenticationError(int code, const std::string& serverText)
    : SmtpError(Stage::authentication, code, serverText, {}) {}

// Code 0 and an empty server text leave the sentence with just its full stop. An empty address
// gets a wording of its own, as there is nothing to quote.
SmtpAddressError::SmtpAddressError(Stage stage, const std::string& address, const std::string& reason)
    : SmtpError(stage, 0, {}, address,
                address.empty() ? "The message cannot be sent: " + reason
                                : "The address \u201c" + cleaned(address) + "\u201d cannot be used: " + reason) {}

}  // namespace quillmere
