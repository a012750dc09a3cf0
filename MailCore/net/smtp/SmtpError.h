#pragma once

#include <string>

#include "model/Error.h"

namespace quillmere {

// A refusal or a malformed answer from an SMTP server. Carries the stage,
// the reply code (0 when the server's answer could not be read as one) and
// the server's own text, cleaned of control characters and shortened. Codes
// 4xx are temporary (the same send may succeed later), 5xx are final. The
// description names the stage and quotes the server; it never holds a
// password or token. Network failures are the TransportError family instead.
class SmtpError : public Error {
 public:
  enum class Stage { greeting, hello, startTLS, authentication, mailFrom, recipient, data, message, quit };

  SmtpError(Stage stage, int code, const std::string& serverText, const std::string& subject = {});

  Stage stage() const { return stage_; }
  int code() const { return code_; }
  const std::string& serverText() const { return serverText_; }
  bool isTemporary() const { return code_ >= 400 && code_ < 500; }
  bool isPermanent() const { return !isTemporary(); }

  // The server's text as it may appear in an error: one line, printable,
  // at most 300 characters, with every registered secret redacted.
  static std::string cleaned(const std::string& text);

 protected:
  SmtpError(Stage stage, int code, const std::string& serverText, const std::string& subject, std::string description);

 private:
  Stage stage_;
  int code_;
  std::string serverText_;
};

// The server refused the sign-in (wrong password, expired token, no
// mechanism in common).
class SmtpAuthenticationError : public SmtpError {
 public:
  SmtpAuthenticationError(int code, const std::string& serverText);
};

// The message cannot be sent as given: an address that cannot go into the
// envelope, or no recipient at all. Nothing reached the server.
class SmtpAddressError : public SmtpError {
 public:
  SmtpAddressError(Stage stage, const std::string& address, const std::string& reason);
};

}  // namespace quillmere
