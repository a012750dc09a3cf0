/*
 * Sends IMAP commands over a Transport and turns the bytes that come back into parsed responses. A
 * Command gathers text and literals as segments; run writes them under a new tag, then reads until
 * the answer with that tag, handing untagged responses to the caller on the way. Reads and writes
 * go through guarded, which refuses to work on a closed connection, translates transport errors
 * and closes the connection after failures it cannot go on from. Secrets given to addSecret are
 * taken out of server text before it reaches an error. open has to come first, and startTLS only
 * makes sense on a connection opened in the clear.
 */
#include "net/imap/ImapConnection.h"

#include <vector>

#include "net/TransportError.h"
#include "platform/Log.h"

namespace quillmere::imap {
namespace {

// NUL, CR, LF and bytes from 0x80 up cannot stand in a quoted string. "Café" in UTF-8 contains
// 0xC3 and 0xA9 and so goes out as a literal.
bool needsLiteral(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes above 0x7F are negative and would slip past the last comparison
    // without this cast.
    auto u = static_cast<unsigned char>(c);
    if (u == 0 || u == '\r' || u == '\n' || u >= 0x80) return true;
  }
  return false;
}

// The inside of a quoted string: every " and \ escaped with a \.
std::string escapedForQuoting(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

Transport::Options transportOptions(const ConnectionSettings& settings) {
  return Transport::Options{settings, settings.connectTimeout, settings.readTimeout};
}

}  // namespace

// Adds the separating space itself but does no quoting, so the text must already be valid IMAP
// syntax. raw adds not even the space and continues the current token.
Command& Command::atom(std::string_view text) {
  segments_.back().bytes += ' ';
  segments_.back().bytes += text;
  return *this;
}

Command& Command::raw(std::string_view text) {
  segments_.back().bytes += text;
  return *this;
}

Command& Command::string(std::string_view text) {
  if (needsLiteral(text)) return literal(text);
  auto& line = segments_.back().bytes;
  line += " \"";
  line += escapedForQuoting(text);
  line += '"';
  return *this;
}

Command& Command::literal(std::string_view bytes) {
  segments_.back().bytes += ' ';
  segments_.push_back({std::string(bytes), true});
  // The empty text segment keeps the last segment a plain one, so a following atom, raw or string
  // cannot append to the literal's bytes and falsify its length.
  segments_.push_back({std::string(), false});
  return *this;
}

// The parameter has been moved from by the time the transport and framer are built, so they read
// settings_, which must be declared before them in the class.
ImapConnection::ImapConnection(ConnectionSettings settings)
    : settings_(std::move(settings)), transport_(transportOptions(settings_)), framer_(settings_.limits) {}

ImapConnection::~ImapConnection() {
  for (const auto& secret : secrets_) Log::forgetSecret(secret);
}

void ImapConnection::addSecret(std::string secret) {
  if (secret.empty()) return;
  // A literal carries the secret as it is, after its length; a quoted string
  // escaped, between quotes. A server that echoes the command shows
  // whichever was sent, and the quote or length before it lets a shorter cut
  // piece be found. Longer forms go first so that a shorter one cannot break
  // them up before they are found.
  const std::string escaped = escapedForQuoting(secret);
  // The length counts the unescaped bytes. For the secret a"b the forms are {3+} and {3}, each
  // with a line break and a"b, then "a\"b" with its quotes, a\"b, and last a"b.
  const std::string length = std::to_string(secret.size());
  std::vector<std::string> forms = {"{" + length + "+}\r\n" + secret, "{" + length + "}\r\n" + secret,
                                    "\"" + escaped + "\""};
  if (escaped != secret) forms.push_back(escaped);
  forms.push_back(std::move(secret));
  for (auto& form : forms) {
    Log::registerSecret(form);
    redaction_.add(form);
    secrets_.push_back(std::move(form));
  }
  // The sign-in's own answer, and the next command's.
  signInAnswersLeft_ = 2;
  answeringSignIn_ = true;
}

std::string ImapConnection::redacted(std::string text) const {
  // Around a sign-in the text may hold an echo cut short, so the stricter search applies;
  // otherwise whole forms are looked for. Shortening comes last, since cutting first could leave
  // part of a secret that no longer matches.
  text = answeringSignIn_ ? redaction_.echoRedacted(text) : redaction_.wholeRedacted(std::move(text));
  return Log::excerpt(std::move(text));
}

// Only builds the error, for the caller to throw; the connection stays open.
ImapError ImapConnection::refused(ImapError::Kind kind, std::string_view what, const StatusResponse& status) const {
  std::string text(what);
  text += status.status == ResponseStatus::bad ? " rejected by the server: " : " refused by the server: ";
  text += status.text;
  return ImapError(kind, redacted(std::move(text)));
}

void ImapConnection::abandon() {
  // Cleared first, so that guarded turns away further work with notConnected.
  open_ = false;
  transport_.cancel();
  transport_.close();
}

void ImapConnection::broken(ImapError::Kind kind, const std::string& text) {
  abandon();
  throw ImapError(kind, redacted(text));
}

void ImapConnection::lost(ImapError::Kind kind, const std::string& text) {
  abandon();
  // The transport's own words (a host name, a system error) hold no echo.
  throw ImapError(kind, Log::excerpt(redaction_.wholeRedacted(text)));
}

void ImapConnection::giveUp(ImapError::Kind kind, const std::string& text) { broken(kind, text); }

// Interruption leaves the connection open for further use. Timeouts, cancellation and transport
// errors abandon it, since a command or response may be half transferred. ImapErrors pass through
// unchanged unless their kind means the response stream can no longer be followed.
template <typename F>
auto ImapConnection::guarded(F&& operation) -> decltype(operation()) {
  if (!open_) throw ImapError(ImapError::Kind::notConnected, "not connected to " + settings_.host);
  try {
    return operation();
  } catch (const ConnectionInterruptedError&) {
    throw ImapError(ImapError::Kind::interrupted, "interrupted");
  } catch (const TimeoutError&) {
    abandon();
    throw TimeoutError(settings_.host + " did not answer in time");
  } catch (const CancelledError&) {
    abandon();
    throw CancelledError("connection to " + settings_.host + " cancelled");
  } catch (const TransportLimitError& e) {
    lost(ImapError::Kind::responseTooLarge, std::string("server response too large: ") + e.what());
  } catch (const TLSError& e) {
    lost(e.certificateRejected() ? ImapError::Kind::certificateRejected : ImapError::Kind::connectionFailed,
         e.what());
  } catch (const TransportError& e) {
    lost(ImapError::Kind::connectionFailed, e.what());
  } catch (const ImapError& e) {
    if (e.kind() == ImapError::Kind::protocol || e.kind() == ImapError::Kind::responseTooLarge) {
      broken(e.kind(), e.what());
    }
    throw;
  }
}

StatusResponse ImapConnection::open() {
  // Set before connecting because guarded would otherwise refuse the connect itself. The new
  // parser drops bytes left from an earlier connection.
  open_ = true;
  framer_ = ResponseParser(settings_.limits);
  guarded([&] { transport_.connect(); });
  Response greeting = read();
  if (greeting.kind != Response::Kind::untagged || !std::holds_alternative<StatusResponse>(greeting.data)) {
    broken(ImapError::Kind::protocol, "the server did not greet with OK");
  }
  auto status = std::get<StatusResponse>(greeting.data);
  if (status.status == ResponseStatus::bye) broken(ImapError::Kind::bye, "the server refused the connection: " + status.text);
  if (status.status != ResponseStatus::ok && status.status != ResponseStatus::preauth) {
    broken(ImapError::Kind::protocol, "the server did not greet with OK");
  }
  // Either OK or PREAUTH gets here; the returned status tells the caller whether a sign-in is
  // still needed.
  return status;
}

void ImapConnection::startTLS() {
  auto status = run(Command("STARTTLS"));
  if (status.status != ResponseStatus::ok) {
    broken(ImapError::Kind::connectionFailed, redacted("STARTTLS refused by the server: " + status.text));
  }
  guarded([&] {
    // Bytes after the go-ahead arrived in the clear: they could be injected.
    if (framer_.buffered() > 0) {
      // Thrown inside guarded, so it closes the connection and reaches the caller as an ImapError
      // like other TLS failures.
      throw TLSError(settings_.host, "the server sent data before the secure connection was made", false);
    }
    transport_.startTLS();
  });
}

void ImapConnection::setDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
  transport_.setDeadline(deadline);
}

Response ImapConnection::read() {
  // The answer that ended the sign-in's is still read as part of it while
  // its error is made, up to the next read.
  if (signInAnswersLeft_ == 0) answeringSignIn_ = false;
  Response response = guarded([&] {
    while (true) {
      // The buffer is tried before the transport, because one read can bring several responses and
      // waiting for more bytes would hold up those already there.
      if (auto response = framer_.next()) return std::move(*response);
      transport_.readSome([&](std::string_view bytes) { framer_.append(bytes); });
    }
  });
  // Only tagged answers count. From 2, the sign-in's answer leaves 1 and the next command's leaves
  // 0; the read after that ends the stricter redaction.
  if (response.kind == Response::Kind::tagged && signInAnswersLeft_ > 0) --signInAnswersLeft_;
  return response;
}

void ImapConnection::writeLine(std::string_view line) {
  guarded([&] {
    std::string bytes(line);
    bytes += "\r\n";
    transport_.write(bytes);
  });
}

std::string ImapConnection::nextTag() { return "Q" + std::to_string(++tagCounter_); }

// Returns without waiting for an answer; the caller must read until the returned tag comes back.
// The text goes out as one line, so it cannot carry literals.
std::string ImapConnection::send(std::string_view commandText) {
  std::string tag = nextTag();
  std::string line = tag;
  line += ' ';
  line += commandText;
  writeLine(line);
  return tag;
}

StatusResponse ImapConnection::run(const Command& command, const UntaggedHandler& onUntagged, bool expectBye) {
  std::string tag = nextTag();
  const auto& segments = command.segments();
  std::string pending = tag + " ";
  std::optional<StatusResponse> early;  // a tagged answer before all literals went out

  auto handle = [&](Response& response) -> bool {  // true once the tagged answer came
    if (response.kind == Response::Kind::tagged) {
      // Another tag means an earlier command is still unanswered, so commands begun with send must
      // be finished before run is called.
      if (response.tag != tag) broken(ImapError::Kind::protocol, "the server answered a command it was not sent");
      early = response.status;
      return true;
    }
    if (response.kind == Response::Kind::untagged) {
      if (auto* status = std::get_if<StatusResponse>(&response.data);
          status && status->status == ResponseStatus::bye && !expectBye) {
        broken(ImapError::Kind::bye, "the server closed the connection: " + status->text);
      }
      if (onUntagged) onUntagged(response);
    }
    return false;
  };

  for (size_t i = 0; i < segments.size(); ++i) {
    const auto& segment = segments[i];
    if (!segment.isLiteral) {
      pending += segment.bytes;
      continue;
    }
    std::string size = std::to_string(segment.bytes.size());
    // With literalPlus_ the literal follows its length at once. Without it, a literal of 5 bytes
    // is announced as {5} and held back until the server sends a continuation.
    if (literalPlus_) {
      pending += "{" + size + "+}\r\n";
      guarded([&] { transport_.write(pending); });
    } else {
      pending += "{" + size + "}\r\n";
      guarded([&] { transport_.write(pending); });
      while (true) {
        Response response = read();
        if (response.kind == Response::Kind::continuation) break;
        // The server may refuse the command on seeing the announced size; the literal and the rest
        // of the command are then not sent.
        if (handle(response)) return *early;
      }
    }
    guarded([&] { transport_.write(segment.bytes); });
    pending.clear();
  }
  // The line break ends the command, even when the last segment is the empty one after a literal.
  pending += "\r\n";
  guarded([&] { transport_.write(pending); });
  while (true) {
    Response response = read();
    if (response.kind == Response::Kind::continuation) continue;  // not expected here; servers may send one anyway
    if (handle(response)) return *early;
  }
}

// Closes without sending anything to the server; a polite goodbye has to be run before this.
void ImapConnection::close() {
  open_ = false;
  transport_.close();
}

}  // namespace quillmere::imap
