#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ServerAddress.h"
#include "net/Transport.h"
#include "net/imap/ImapError.h"
#include "net/imap/Response.h"
#include "net/imap/ResponseParser.h"
#include "platform/Redaction.h"

namespace quillmere::imap {

// How to reach one IMAP server. Certificates and host names are always
// verified and TLS is 1.2 or later (the transport has no switch for either).
struct ConnectionSettings : ServerAddress {
  ConnectionSettings() : ServerAddress{.port = 993} {}
  std::chrono::milliseconds connectTimeout = std::chrono::seconds(20);
  // The longest the server may stay silent while a command is running.
  std::chrono::milliseconds readTimeout = std::chrono::seconds(120);
  // bufferLimit is the response buffer limit: the bytes of one response
  // outside its literals.
  ParserLimits limits;

  // What one folder listing may gather, and how long it may take in all
  // however busily the server sends: far more than any account holds, and
  // past either the connection is given up rather than the memory or the
  // time of the engine.
  struct ListLimits {
    size_t mailboxes = 100'000;
    uint64_t bytes = 32ull << 20;  // of names and attributes
    std::chrono::milliseconds time = std::chrono::minutes(5);
  };
  ListLimits listLimits;
};

// A command line with the strings it carries. Strings that cannot be sent
// quoted (line breaks, 8-bit, NUL) and explicit literals go as literals.
class Command {
 public:
  explicit Command(std::string_view verb) { segments_.push_back({std::string(verb), false}); }
  Command& atom(std::string_view text);     // " text"
  Command& string(std::string_view text);   // " \"text\"" or a literal
  Command& literal(std::string_view bytes); // " {n}\r\n" bytes
  Command& raw(std::string_view text);      // text as is, no space

  struct Segment {
    std::string bytes;
    bool isLiteral;
  };
  const std::vector<Segment>& segments() const { return segments_; }

 private:
  std::vector<Segment> segments_;
};

// One IMAP connection: the transport, command tags, literals and the
// response stream. Every failure becomes an ImapError, except a time limit
// that passed (TimeoutError) and cancel() (CancelledError); after a
// connection failure (lost, timed out, malformed, over the limits,
// cancelled) the connection is closed and every later call throws
// notConnected.
// One thread at a time; cancel() and interrupt() from any thread.
class ImapConnection {
 public:
  // May move what it keeps out of the response, which is dropped after.
  using UntaggedHandler = std::function<void(Response&)>;

  explicit ImapConnection(ConnectionSettings settings);
  ~ImapConnection();

  // Connects and reads the greeting (PREAUTH counts as OK; BYE fails).
  StatusResponse open();
  // STARTTLS and the TLS upgrade; the caller re-reads capabilities.
  void startTLS();

  // Sends the command and reads until its tagged response, handing every
  // untagged response to `onUntagged`. A NO or BAD is returned, not thrown;
  // an untagged BYE throws ImapError(bye) unless `expectBye`.
  StatusResponse run(const Command& command, const UntaggedHandler& onUntagged = {}, bool expectBye = false);

  // For pipelining and IDLE: send a command (literal-free) and get its tag;
  // read responses one at a time.
  std::string send(std::string_view commandText);
  Response read();
  void writeLine(std::string_view line);

  // A deadline for everything that follows, or none (then readTimeout
  // applies to each wait).
  void setDeadline(std::optional<std::chrono::steady_clock::time_point> deadline);
  std::optional<std::chrono::steady_clock::time_point> deadline() const { return transport_.deadline(); }

  // For a caller that cannot go on with what the server sends (too much of
  // it): closes the connection and throws ImapError(kind, text redacted).
  [[noreturn]] void giveUp(ImapError::Kind kind, const std::string& text);

  bool isOpen() const { return open_; }
  bool isSecure() const { return transport_.isSecure(); }
  const ConnectionSettings& settings() const { return settings_; }
  void setLiteralPlus(bool supported) { literalPlus_ = supported; }

  // Text that must never appear in an error (a password or token), in every
  // form a command can carry it: as a literal and as a quoted string. Base64
  // forms of SASL exchanges are added by the caller (SignInForms). Called
  // before the sign-in command goes out: what is read from then until the
  // tagged answer of the command after the sign-in is its answer, where the
  // server may echo the secret (that command's answer too, as a mis-framed
  // literal's echo comes with it).
  void addSecret(std::string secret);
  // An error's text holding the server's, redacted before it is cut as
  // Log::excerpt cuts: while the sign-in is being answered every piece of
  // these secrets (Redaction::echoRedacted), at any other time each whole
  // one, so that a server's ordinary words stay as written.
  std::string redacted(std::string text) const;
  // An error for a refused command, with the server's text redacted.
  ImapError refused(ImapError::Kind kind, std::string_view what, const StatusResponse& status) const;

  void cancel() { transport_.cancel(); }
  void interrupt() { transport_.interrupt(); }
  void close();

 private:
  template <typename F>
  auto guarded(F&& operation) -> decltype(operation());
  // Marks the connection unusable and closes the socket.
  void abandon();
  [[noreturn]] void broken(ImapError::Kind kind, const std::string& text);
  // The same for a failure the transport describes.
  [[noreturn]] void lost(ImapError::Kind kind, const std::string& text);
  std::string nextTag();

  ConnectionSettings settings_;
  Transport transport_;
  ResponseParser framer_;  // frames and parses what transport_ reads
  bool open_ = false;
  bool literalPlus_ = false;
  unsigned tagCounter_ = 0;
  std::vector<std::string> secrets_;  // as registered with Log
  Redaction redaction_;
  // Tagged answers still to be read before the sign-in's answer is over, and
  // whether what is read now is part of it.
  int signInAnswersLeft_ = 0;
  bool answeringSignIn_ = false;
};

}  // namespace quillmere::imap
