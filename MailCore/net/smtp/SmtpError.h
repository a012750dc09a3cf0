#pragma once

#include <string>

#include "model/Error.h"

namespace quillmere {

// Every failure of the SMTP client but the two every layer shares (a time
// limit that passed is a TimeoutError, a cancel a CancelledError), as
// ImapError is for IMAP. A `refused` error is a refusal or a malformed
// answer from the server: it carries the reply code (0 when the server's
// answer could not be read as one) and the server's own text, cleaned of
// control characters and shortened; codes 4xx are temporary (the same send
// may succeed later), 5xx are final, and the description names the stage and
// quotes the server. A `connectionFailed` or `certificateRejected` error is
// the network's: its description is the connection's own (host and reason)
// and its code 0. No description holds a password or token.
class SmtpError : public Error {
 public:
  enum class Stage { greeting, hello, startTLS, authentication, mailFrom, recipient, data, message, quit };
  enum class Kind {
    refused,              // the server said no, or answered something that is not SMTP
    connectionFailed,     // could not connect, or the connection broke, closed or could not be secured
    certificateRejected,  // the server's certificate is not valid for the host
  };

  SmtpError(Stage stage, int code, const std::string& serverText, const std::string& subject = {});
  // A network failure during `stage`, described by `description`.
  static SmtpError connectionFailure(Kind kind, Stage stage, std::string description);

  Kind kind() const { return kind_; }
  Stage stage() const { return stage_; }
  int code() const { return code_; }
  const std::string& serverText() const { return serverText_; }
  bool isTemporary() const { return code_ >= 400 && code_ < 500; }
  bool isPermanent() const { return !isTemporary(); }

  // The server's text as it may appear in an error: one line, printable,
  // cut as Log::excerpt cuts, so every registered secret is redacted first.
  static std::string cleaned(const std::string& text);

 protected:
  SmtpError(Stage stage, int code, const std::string& serverText, const std::string& subject, std::string description);

 private:
  SmtpError(Kind kind, Stage stage, std::string description);

  Kind kind_ = Kind::refused;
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
