#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "model/ServerAddress.h"
#include "net/Transport.h"
#include "net/smtp/Email.h"
#include "net/smtp/SmtpError.h"
#include "platform/Redaction.h"

namespace quillmere {

// An SMTP submission client for one connection: greeting and EHLO,
// STARTTLS or implicit TLS as the account says (never a silent downgrade:
// `startTLS` against a server without STARTTLS fails), AUTH PLAIN or LOGIN
// with a password or XOAUTH2 with a token, then any number of messages.
//
// Every call blocks its thread and is bounded by the stage limits below.
// Failures: SmtpError, as connectionFailed or certificateRejected for the
// network (with the connection's own description), SmtpAuthenticationError
// for a refused sign-in and SmtpError (refused) for any other refusal, with
// the server's code and text; TimeoutError when a stage outruns its limit.
// Passwords and tokens are registered with Log::registerSecret for the life
// of the client and appear in no error: no piece of one in the sign-in's
// answer, where a server may echo it, and no whole one elsewhere.
//
// Threading: one thread uses the client; cancel() may come from any thread
// (e.g. a std::stop_callback) and makes the blocked call throw
// CancelledError.
class SmtpClient {
 public:
  struct StageLimits {
    Duration connect = std::chrono::seconds(20);  // TCP, TLS, greeting, EHLO and STARTTLS together
    Duration signIn = std::chrono::seconds(30);
    Duration mailFrom = std::chrono::seconds(300);
    Duration recipient = std::chrono::seconds(300);  // each RCPT TO reply
    Duration data = std::chrono::seconds(120);       // the reply to DATA
    Duration contentUpload = std::chrono::seconds(180);
    Duration afterContent = std::chrono::seconds(600);  // the reply once the content is sent
    Duration quit = std::chrono::seconds(5);
  };

  struct Options : ServerAddress {
    Options() : ServerAddress{.port = 587, .security = ConnectionSecurity::startTLS} {}
    // The name announced in EHLO. An address literal reveals nothing about
    // this computer and every submission server accepts it.
    std::string clientIdentity = "[127.0.0.1]";
    StageLimits limits;
  };

  explicit SmtpClient(Options options);
  ~SmtpClient();  // closes without QUIT if still connected
  SmtpClient(const SmtpClient&) = delete;
  SmtpClient& operator=(const SmtpClient&) = delete;

  void connect();

  // Prefers PLAIN, then LOGIN, among the mechanisms the server offers.
  void login(const std::string& username, const std::string& password);
  void loginXOAuth2(const std::string& emailAddress, const std::string& accessToken);

  // Renders the message with MessageBuilder, sends it to every To, Cc and
  // Bcc address and returns the bytes that were sent (for a Sent copy).
  // Returning means the server accepted the message for every recipient.
  // `handingOver`, when given, runs with those bytes once the server has
  // invited the content (its 354) and before any of it is written: the point
  // after which the message may have reached the server. Whatever it throws
  // is thrown, and then nothing of the content was sent.
  using HandingOver = std::function<void(std::string_view message)>;
  std::string send(const Email& email, const HandingOver& handingOver = {});
  // Sends a rendered message; CR and LF line ends are normalised to CRLF and
  // lines starting with "." are escaped on the wire.
  void send(const std::string& sender, const std::vector<std::string>& recipients, std::string_view message,
            const HandingOver& handingOver = {});

  // QUIT (briefly waiting for the answer) and close. Never throws.
  void disconnect();
  void cancel();

  // EHLO keywords (upper case) and their parameters, e.g. "SIZE" -> "35882577".
  const std::map<std::string, std::string>& extensions() const { return extensions_; }

  // The message as it goes after DATA, terminating ".\r\n" included.
  static std::string dataBlock(std::string_view message);

 private:
  struct Reply {
    int code = 0;
    std::vector<std::string> lines;
    std::string text() const;
  };

  // Runs the network step `io`, turning the connection's failures into
  // SmtpError of `stage`.
  template <typename F>
  auto guarded(SmtpError::Stage stage, F&& io) -> decltype(io());
  Reply readReply(SmtpError::Stage stage);
  Reply command(std::string_view line, SmtpError::Stage stage);
  void hello();
  void signIn(const std::string& username, const std::string& password);
  void authenticate(const std::string& mechanism, const std::string& initialResponse);
  void rememberSecret(const std::string& secret);
  // The server's text of a reply line as errors may hold it: while the
  // sign-in is being answered (and in the reply after, where a server out of
  // step answers a line of it) every piece of a secret, otherwise each whole
  // one, so that its ordinary words stay as written.
  std::string redacted(std::string text) const;
  // Runs `exchange`, whose replies are the sign-in's answer.
  template <typename F>
  void answeringSignIn(F&& exchange);
  std::string envelopeAddress(const std::string& address, SmtpError::Stage stage, bool& needsUTF8) const;
  void resetQuietly();

  Options options_;
  Transport transport_;
  std::map<std::string, std::string> extensions_;
  std::vector<std::string> secrets_;  // as registered with Log
  Redaction redaction_;
  bool signingIn_ = false;
  int signInRepliesLeft_ = 0;  // replies after the sign-in still read as its answer
  bool connected_ = false;
};

}  // namespace quillmere
