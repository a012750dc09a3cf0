/*
 * Speaks the client side of SMTP over a Transport: connect reads the greeting and collects the
 * server's extensions, a login follows if wanted, send runs one mail transaction, and disconnect
 * ends the session. Commands go out one at a time, with the reply read before the next. The
 * extension list from the latest EHLO steers STARTTLS, the choice of password sign-in, the size
 * check and non-ASCII addresses, so connect must come first. Reply text is redacted before it is
 * stored or put into an error, and transport failures become SmtpError with the stage they
 * happened in.
 */
#include "net/smtp/SmtpClient.h"

#include <unicode/uidna.h>

#include <algorithm>

#include "base/ASCII.h"
#include "base/Base64.h"
#include "net/SignInForms.h"
#include "net/smtp/MessageBuilder.h"
#include "platform/Log.h"

namespace quillmere {
namespace {

// Together these bound what one reply can make the client hold: 500 lines of up to 4096 each. A
// 501st line makes the reply unreadable.
constexpr size_t kMaxReplyLine = 4096;
constexpr int kMaxReplyLines = 500;

// The domain in its ASCII (IDNA) form; absent when it has none.
std::optional<std::string> asciiDomain(const std::string& domain) {
  // A domain that is already ASCII is returned as it is, without an IDNA check.
  if (isASCII(domain)) return domain;
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI, &status);
  if (U_FAILURE(status)) return std::nullopt;
  char output[256];
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), output,
                                          sizeof output, &info, &status);
  uidna_close(idna);
  // ICU reports faults in the name itself through info.errors while status still says success, so
  // both are checked. The length test also refuses a result that leaves no room for the
  // terminator.
  if (U_FAILURE(status) || info.errors != 0 || length <= 0 || length >= static_cast<int32_t>(sizeof output)) {
    return std::nullopt;
  }
  return std::string(output, static_cast<size_t>(length));
}

}  // namespace

std::string SmtpClient::Reply::text() const {
  std::string joined;
  for (const auto& line : lines) {
    if (!joined.empty()) joined += ' ';
    joined += line;
  }
  return joined;
}

// transport_ is built from options_, not from the moved-from parameter. Members are initialised in
// the order they are declared, so options_ has to be declared before transport_.
SmtpClient::SmtpClient(Options options)
    : options_(std::move(options)),
      transport_(Transport::Options{options_, options_.limits.connect,
                                    std::max(options_.limits.afterContent, options_.limits.mailFrom)}) {}

SmtpClient::~SmtpClient() {
  // Closes first, so the log still knows the secrets while the connection goes down. Then each
  // registration made by rememberSecret is undone once.
  transport_.close();
  for (const auto& secret : secrets_) Log::forgetSecret(secret);
}

void SmtpClient::cancel() { transport_.cancel(); }

void SmtpClient::rememberSecret(const std::string& secret) {
  Log::registerSecret(secret);
  redaction_.add(secret);
  secrets_.push_back(secret);
}

std::string SmtpClient::redacted(std::string text) const {
  // Replies during sign-in, and the first complete one after it, get the echo redaction; later
  // text gets the other kind. readReply counts that extra reply down.
  if (signingIn_ || signInRepliesLeft_ > 0) return redaction_.echoRedacted(text);
  return redaction_.wholeRedacted(std::move(text));
}

// The state is reset in a destructor, so it also happens when the exchange throws, for example on
// a refused password. The reply after that, perhaps to QUIT, is then still treated as a sign-in
// reply.
template <typename F>
void SmtpClient::answeringSignIn(F&& exchange) {
  struct Answered {
    SmtpClient& client;
    ~Answered() {
      client.signingIn_ = false;
      client.signInRepliesLeft_ = 1;
    }
  };
  signingIn_ = true;
  Answered answered{*this};
  exchange();
}

// Runs io and turns transport failures into an SmtpError that names the stage; a rejected
// certificate keeps a kind of its own. Other exceptions pass through unchanged.
template <typename F>
auto SmtpClient::guarded(SmtpError::Stage stage, F&& io) -> decltype(io()) {
  try {
    return io();
  } catch (const TLSError& error) {
    throw SmtpError::connectionFailure(
        error.certificateRejected() ? SmtpError::Kind::certificateRejected : SmtpError::Kind::connectionFailed, stage,
        error.what());
  } catch (const TransportError& error) {
    throw SmtpError::connectionFailure(SmtpError::Kind::connectionFailed, stage, error.what());
  }
}

// Reads lines until one has a space after the code or nothing at all: "250-SIZE 1000" continues,
// "250 HELP" or a bare "250" ends the reply.
SmtpClient::Reply SmtpClient::readReply(SmtpError::Stage stage) {
  Reply reply;
  for (int index = 0;; ++index) {
    std::string line = guarded(stage, [&] {
      try {
        return transport_.readLine(kMaxReplyLine);
      } catch (const TransportLimitError&) {
        // Thrown inside the callable, so an overlong line is reported as a bad reply and not as a
        // lost connection.
        throw SmtpError(stage, 0, "the server's reply is too long");
      }
    });
    bool wellFormed = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                      std::isdigit(static_cast<unsigned char>(line[1])) &&
                      std::isdigit(static_cast<unsigned char>(line[2])) &&
                      (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    int code = wellFormed ? std::stoi(line.substr(0, 3)) : 0;
    // All lines of a reply must repeat the first line's code. A different code means the replies
    // are out of step, and nothing after it could be matched to a command.
    if (!wellFormed || (index > 0 && code != reply.code) || index >= kMaxReplyLines) {
      throw SmtpError(stage, 0, "unreadable reply: " + redacted(line));
    }
    reply.code = code;
    reply.lines.push_back(redacted(line.size() > 4 ? line.substr(4) : ""));
    if (line.size() <= 3 || line[3] == ' ') {
      if (!signingIn_ && signInRepliesLeft_ > 0) --signInRepliesLeft_;
      return reply;
    }
  }
}

// The line must contain no CR or LF: the server would see two commands, and later replies would be
// matched to the wrong one.
SmtpClient::Reply SmtpClient::command(std::string_view line, SmtpError::Stage stage) {
  std::string bytes(line);
  bytes += "\r\n";
  guarded(stage, [&] { transport_.write(bytes); });
  return readReply(stage);
}

void SmtpClient::connect() {
  transport_.setTimeout(options_.limits.connect);
  guarded(SmtpError::Stage::greeting, [&] { transport_.connect(); });
  // Set before the greeting is read, so disconnect still sends QUIT when the greeting is a
  // refusal.
  connected_ = true;
  Reply greeting = readReply(SmtpError::Stage::greeting);
  if (greeting.code != 220) throw SmtpError(SmtpError::Stage::greeting, greeting.code, greeting.text());
  hello();
  if (options_.security == ConnectionSecurity::startTLS) {
    // Stops here instead of carrying on in the clear, so with this setting connect doesn't return
    // normally without TLS.
    if (!extensions_.count("STARTTLS")) {
      throw SmtpError::connectionFailure(
          SmtpError::Kind::connectionFailed, SmtpError::Stage::startTLS,
          "A secure connection to " + options_.host + " could not be made: the server does not offer STARTTLS.");
    }
    Reply reply = command("STARTTLS", SmtpError::Stage::startTLS);
    if (reply.code != 220) throw SmtpError(SmtpError::Stage::startTLS, reply.code, reply.text());
    guarded(SmtpError::Stage::startTLS, [&] { transport_.startTLS(); });
    hello();  // what the server said in the clear no longer counts
  }
  transport_.setDeadline(std::nullopt);
}

void SmtpClient::hello() {
  extensions_.clear();
  Reply reply = command("EHLO " + options_.clientIdentity, SmtpError::Stage::hello);
  if (reply.code == 250) {
    // Starts at 1 because the first line of an EHLO reply is the server's name and greeting, not
    // an extension.
    for (size_t i = 1; i < reply.lines.size(); ++i) {
      const std::string& line = reply.lines[i];
      size_t split = line.find_first_of(" =");
      std::string keyword = asciiUppercased(line.substr(0, split));
      std::string parameters = split == std::string::npos ? "" : line.substr(split + 1);
      // Old servers announce "AUTH=LOGIN" beside "AUTH LOGIN PLAIN": keep both lists.
      auto& stored = extensions_[keyword];
      // "AUTH=LOGIN" followed by "AUTH LOGIN PLAIN" is stored under AUTH as "LOGIN LOGIN PLAIN";
      // the repeat does no harm to the word search in signIn.
      stored += stored.empty() ? parameters : " " + parameters;
    }
    return;
  }
  // A permanent refusal means the server may not know EHLO, so the older HELO is tried.
  // extensions_ then stays empty, and STARTTLS, AUTH, SIZE and SMTPUTF8 count as not offered. A
  // temporary refusal is an error at once.
  if (reply.code >= 500) {
    Reply helo = command("HELO " + options_.clientIdentity, SmtpError::Stage::hello);
    if (helo.code == 250) return;
    throw SmtpError(SmtpError::Stage::hello, helo.code, helo.text());
  }
  throw SmtpError(SmtpError::Stage::hello, reply.code, reply.text());
}

void SmtpClient::login(const std::string& username, const std::string& password) {
  // Registers the secret forms before anything is sent, so that even the first log line or reply
  // can be redacted.
  for (const auto& form : SignInForms::ofPassword(username, password)) rememberSecret(form);
  answeringSignIn([&] { signIn(username, password); });
  transport_.setDeadline(std::nullopt);
}

void SmtpClient::signIn(const std::string& username, const std::string& password) {
  transport_.setTimeout(options_.limits.signIn);
  // The spaces at both ends let the searches match whole words, including the first and last. An
  // empty list becomes two spaces, which is why the error below tests for a size above 2.
  std::string offered = " " + asciiUppercased(extensions_.count("AUTH") ? extensions_["AUTH"] : "") + " ";
  if (offered.find(" PLAIN ") != std::string::npos) {
    authenticate("PLAIN", SignInForms::plain(username, password));
  } else if (offered.find(" LOGIN ") != std::string::npos) {
    // LOGIN takes three steps: the server answers 334 to ask for the user name, 334 again for the
    // password, and 235 once it accepts.
    Reply reply = command("AUTH LOGIN", SmtpError::Stage::authentication);
    if (reply.code != 334) throw SmtpAuthenticationError(reply.code, reply.text());
    reply = command(base64Encoded(username), SmtpError::Stage::authentication);
    if (reply.code != 334) throw SmtpAuthenticationError(reply.code, reply.text());
    reply = command(SignInForms::login(password), SmtpError::Stage::authentication);
    if (reply.code != 235) throw SmtpAuthenticationError(reply.code, reply.text());
  } else {
    throw SmtpAuthenticationError(0, offered.size() > 2 ? "no sign-in method in common (the server offers" +
                                                              offered.substr(0, offered.size() - 1) + ")"
                                                        : "the server offers no sign-in");
  }
}

void SmtpClient::loginXOAuth2(const std::string& emailAddress, const std::string& accessToken) {
  for (const auto& form : SignInForms::ofAccessToken(emailAddress, accessToken)) rememberSecret(form);
  transport_.setTimeout(options_.limits.signIn);
  // Sends the token without looking at the AUTH list; a server that doesn't know XOAUTH2 refuses
  // the command, and that becomes the error.
  answeringSignIn([&] { authenticate("XOAUTH2", SignInForms::xoauth2(emailAddress, accessToken)); });
  transport_.setDeadline(std::nullopt);
}

void SmtpClient::authenticate(const std::string& mechanism, const std::string& initialResponse) {
  Reply reply = command("AUTH " + mechanism + " " + initialResponse, SmtpError::Stage::authentication);
  if (reply.code == 334) {
    // A challenge after a complete initial response is the server's error
    // detail (XOAUTH2); an empty answer ends the exchange with the refusal.
    reply = command("", SmtpError::Stage::authentication);
  }
  // Only 235 means signed in, so a second 334 counts as a refusal as well.
  if (reply.code != 235) throw SmtpAuthenticationError(reply.code, reply.text());
}

// Checks one address and returns it with an ASCII domain. needsUTF8 is only ever set, not cleared,
// so one flag can gather the answer for the sender and all recipients.
std::string SmtpClient::envelopeAddress(const std::string& address, SmtpError::Stage stage, bool& needsUTF8) const {
  auto invalid = [&](const char* why) { return SmtpAddressError(stage, address, std::string("it ") + why); };
  if (address.empty() || address.size() > 254) throw invalid("is empty or too long");
  for (unsigned char c : address) {
    // The address goes unescaped between angle brackets into a command line, so brackets, spaces
    // and control characters such as CR and LF would change the command. The unsigned type keeps
    // UTF-8 bytes above 0x7f from counting as control characters.
    if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == '"' || c == '\\') {
      throw invalid("contains characters that are not allowed");
    }
  }
  size_t at = address.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 == address.size()) throw invalid("is not of the form name@domain");
  std::string local = address.substr(0, at);
  auto domain = asciiDomain(address.substr(at + 1));
  if (!domain) throw invalid("has a domain that cannot be written in ASCII");
  // Only the domain has an ASCII form. A non-ASCII domain alone needs nothing from the server, but
  // a non-ASCII local part needs SMTPUTF8.
  if (!isASCII(local)) {
    if (!extensions_.count("SMTPUTF8")) throw invalid("has non-ASCII characters the server cannot handle");
    needsUTF8 = true;
  }
  return local + "@" + *domain;
}

// RSET drops the half-made transaction so that the connection can serve another send. Its own
// failure is swallowed, because the caller is about to throw the refusal that matters.
void SmtpClient::resetQuietly() {
  try {
    transport_.setTimeout(options_.limits.quit);
    command("RSET", SmtpError::Stage::message);
  } catch (const Error&) {
  }
  transport_.setDeadline(std::nullopt);
}

std::string SmtpClient::send(const Email& email, const HandingOver& handingOver) {
  // Built before any command is sent, so a message that cannot be rendered leaves the session
  // untouched. The same bytes are returned to the caller.
  std::string message = MessageBuilder::build(email);
  send(email.sender.address, email.envelopeRecipients(), message, handingOver);
  return message;
}

void SmtpClient::send(const std::string& sender, const std::vector<std::string>& recipients,
                      std::string_view message, const HandingOver& handingOver) {
  using Stage = SmtpError::Stage;
  if (recipients.empty()) throw SmtpAddressError(Stage::recipient, {}, "it has no recipients");
  bool needsUTF8 = false;
  std::string from = envelopeAddress(sender, Stage::mailFrom, needsUTF8);
  std::vector<std::string> to;
  // to keeps the order of recipients, so a refusal can be reported with the address as the caller
  // wrote it.
  for (const auto& recipient : recipients) to.push_back(envelopeAddress(recipient, Stage::recipient, needsUTF8));
  std::string block = dataBlock(message);

  std::string mailFrom = "MAIL FROM:<" + from + ">";
  if (auto size = extensions_.find("SIZE"); size != extensions_.end()) {
    // SIZE without a number, or with 0, parses to 0 and sets no limit. The size compared is that
    // of the block, including doubled dots and the end mark: "Hi" with CRLF counts as 7 bytes, not
    // 4.
    unsigned long long limit = std::strtoull(size->second.c_str(), nullptr, 10);
    if (limit > 0 && block.size() > limit) {
      throw SmtpError(Stage::message, 552, "the message is larger than the " + std::to_string(limit) +
                                               " bytes the server accepts");
    }
    mailFrom += " SIZE=" + std::to_string(block.size());
  }
  if (needsUTF8) mailFrom += " SMTPUTF8";

  transport_.setTimeout(options_.limits.mailFrom);
  Reply reply = command(mailFrom, Stage::mailFrom);
  if (reply.code != 250) {
    resetQuietly();
    throw SmtpError(Stage::mailFrom, reply.code, reply.text(), sender);
  }
  for (size_t i = 0; i < to.size(); ++i) {
    transport_.setTimeout(options_.limits.recipient);
    reply = command("RCPT TO:<" + to[i] + ">", Stage::recipient);
    // 251 means the server accepts the recipient and will forward. Any other code ends the whole
    // send, so one refused recipient means that nobody gets the message.
    if (reply.code != 250 && reply.code != 251) {
      resetQuietly();
      throw SmtpError(Stage::recipient, reply.code, reply.text(), recipients[i]);
    }
  }
  transport_.setTimeout(options_.limits.data);
  reply = command("DATA", Stage::data);
  if (reply.code != 354) {
    resetQuietly();
    throw SmtpError(Stage::data, reply.code, reply.text());
  }
  // Called after the server agreed to take the content and before its first byte goes out. Up to
  // here the message is certainly unsent; after it, a lost connection can leave the outcome
  // unknown. It gets the message itself, not the dot-stuffed block.
  if (handingOver) handingOver(message);
  transport_.setTimeout(options_.limits.contentUpload);
  guarded(Stage::message, [&] { transport_.write(block); });
  transport_.setTimeout(options_.limits.afterContent);
  reply = readReply(Stage::message);
  transport_.setDeadline(std::nullopt);
  // No RSET here: the transaction is over once the server has answered the content, whatever the
  // code.
  if (reply.code != 250) throw SmtpError(Stage::message, reply.code, reply.text());
}

void SmtpClient::disconnect() {
  if (connected_) {
    // QUIT is a courtesy, so its failure is ignored and the connection is closed anyway. A second
    // call finds connected_ false and sends nothing.
    try {
      transport_.setTimeout(options_.limits.quit);
      command("QUIT", SmtpError::Stage::quit);
    } catch (const Error&) {
    }
    connected_ = false;
  }
  transport_.close();
}

// Turns a message into SMTP content with CRLF line ends, doubled leading dots and the end mark.
// With a bare LF between them, the lines ".a" and "b" become "..a" and "b", each with CRLF, then
// the final dot line.
std::string SmtpClient::dataBlock(std::string_view message) {
  std::string block;
  block.reserve(message.size() + message.size() / 64 + 8);
  // Starts out true so that a dot as the very first character is doubled too. An empty message
  // gives just the end mark.
  bool lineStart = true;
  for (size_t i = 0; i < message.size(); ++i) {
    char c = message[i];
    if (lineStart && c == '.') block += '.';
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CRLF pair so it gives one line end; a lone CR or LF also becomes a CRLF.
      if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
      block += "\r\n";
      lineStart = true;
    } else {
      block += c;
      lineStart = false;
    }
  }
  // The end mark counts only on a line of its own, so an unfinished last line is closed first. A
  // message already ending in a line break gets no extra blank line.
  if (!lineStart) block += "\r\n";
  block += ".\r\n";
  return block;
}

}  // namespace quillmere
