/*
 * Drives the SMTP client against servers on loopback and checks what arrives, what the errors say
 * and what is refused. The fixture keeps one STARTTLS server for its whole suite, and that
 * server's list of received messages grows from test to test, so tests that use it count before
 * they send or look at the last entry. Tests that need another TLS mode, certificate or size limit
 * start a server of their own. The redaction tests use a server that plays back fixed replies, so
 * the server's wording and its place in the session are under the test's control. The escaping of
 * message content is also checked directly, without a connection.
 */
#include "net/smtp/SmtpClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "base/Base64.h"
#include "net/smtp/MessageBuilder.h"
#include "platform/Log.h"
#include "platform/TLSTrust.h"
#include "tests/support/EchoedSecrets.h"
#include "tests/support/Loopback.h"
#include "tests/support/SmtpServer.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::SmtpServer;
using testing::TestCA;

// The host is also the name a server certificate is checked against, so the TLS tests keep
// "localhost", while tests on a plain connection may pass the bare address. Only the connect limit
// is shortened; the other stages keep the client's defaults.
SmtpClient::Options clientOptions(int port, ConnectionSecurity security, const std::string& host = "localhost") {
  SmtpClient::Options options;
  options.host = host;
  options.port = port;
  options.security = security;
  options.limits.connect = 10s;
  return options;
}

ConnectionSecurity securityFor(SmtpServer::Mode mode) {
  switch (mode) {
    case SmtpServer::Mode::tls: return ConnectionSecurity::tls;
    case SmtpServer::Mode::startTLS: return ConnectionSecurity::startTLS;
    case SmtpServer::Mode::plain: return ConnectionSecurity::plain;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a mode is added and not handled here.
  return ConnectionSecurity::tls;
}

Email sampleEmail() {
  Email email;
  email.sender = {"Zoë Ångström", "sender@example.test"};
  email.to = {{"Bob Müller", "bob@example.test"}};
  email.cc = {{"", "carol@example.test"}};
  email.bcc = {{"Hidden", "hidden@example.test"}, {"", "BOB@example.test"}};
  email.subject = "Grüße — the plan 📎";
  email.text = "Hello Bob,\n.\nThe plan is attached.\n" + std::string(2000, '=') + "\nGrüße\n";
  email.html = "<p>Grüße, <b>Bob</b>,</p><p>the plan is attached.</p>";
  std::string pdf = "%PDF-1.7\r\n";
  // Since 7 and 256 share no factor, i * 7 % 256 runs through all 256 byte values before it
  // repeats; 4096 steps give each value 16 times, including NUL, CR, LF and bytes above 0x7f.
  for (int i = 0; i < 4096; ++i) pdf += static_cast<char>(i * 7 % 256);
  email.attachments = {{"Plan für 2025.pdf", "application/pdf", pdf, "", false}};
  email.extraHeaders = {{"In-Reply-To", "<first@example.test>"}};
  email.messageID = "<plan-1@example.test>";
  return email;
}

class SmtpClientTest : public ::testing::Test {
 protected:
  // Created once for the suite and deleted in TearDownTestSuite. Messages from earlier tests stay
  // in its list, so an absolute count of received messages would depend on the order the tests run
  // in.
  static void SetUpTestSuite() { server = new SmtpServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override { TestCA::shared().trust(); }
  // The CA setting belongs to the process, not to the fixture, so it is emptied after each test to
  // keep it from reaching tests that run later.
  void TearDown() override { TLSTrust::setAdditionalCAFile({}); }

  // A client signed in to the shared STARTTLS server.
  std::unique_ptr<SmtpClient> signedIn() {
    // Held by pointer because the client's deleted copy operations also leave it without a move,
    // so a named local could not be returned by value.
    auto client = std::make_unique<SmtpClient>(clientOptions(server->port(), ConnectionSecurity::startTLS));
    client->connect();
    client->login(server->options().user, server->options().password);
    return client;
  }

  static SmtpServer* server;
};

SmtpServer* SmtpClientTest::server = nullptr;

TEST_F(SmtpClientTest, AMessageWithUTF8TextHTMLAndAnAttachmentArrivesByteForByte) {
  // The shared server may already hold messages from other tests; the one sent here is the entry
  // after this count.
  size_t before = server->received().size();
  auto client = signedIn();
  Email email = sampleEmail();
  std::string sent = client->send(email);
  client->disconnect();

  auto received = server->received();
  ASSERT_EQ(received.size(), before + 1);
  const auto& message = received.back();
  // The returned bytes are meant for a Sent copy, so they must equal what the server stored once
  // the dots escaped on the wire were taken off again.
  EXPECT_EQ(message.data, sent);
  EXPECT_EQ(message.mailFrom, "sender@example.test");
  // Order is To, Cc, Bcc, and the second spelling of Bob's address is gone: duplicates are found
  // without regard to case and the first spelling is kept.
  EXPECT_EQ(message.recipients,
            (std::vector<std::string>{"bob@example.test", "carol@example.test", "hidden@example.test"}));
  EXPECT_EQ(message.mechanism, "PLAIN");
  EXPECT_EQ(message.login, server->options().user);
  EXPECT_TRUE(message.tls);
  // A Bcc address belongs in the envelope only. It is among the recipients above, yet must not
  // occur anywhere in the message the other recipients get.
  EXPECT_EQ(message.data.find("hidden@example.test"), std::string::npos);
  EXPECT_NE(message.data.find("\r\n.\r\n"), std::string::npos) << "the lone dot line must arrive as sent";
  // Exactly one parameter on MAIL FROM: the envelope addresses are plain ASCII, so non-ASCII names
  // and text inside the message must not add an option beside SIZE.
  ASSERT_EQ(message.mailOptions.size(), 1u);
  EXPECT_EQ(message.mailOptions[0].rfind("SIZE=", 0), 0u);
}

TEST_F(SmtpClientTest, EverySecurityModeAndSignInMechanism) {
  struct Case {
    SmtpServer::Mode mode;
    std::vector<std::string> excluded;
    bool oauth;
    std::string mechanism;
  };
  // Excluding PLAIN in the second case is what forces LOGIN, as the client prefers PLAIN when both
  // are offered. The last case signs in without TLS, which works only because the options ask for
  // a plain connection.
  for (const Case& c : {Case{SmtpServer::Mode::tls, {}, false, "PLAIN"},
                        Case{SmtpServer::Mode::startTLS, {"PLAIN"}, false, "LOGIN"},
                        Case{SmtpServer::Mode::tls, {}, true, "XOAUTH2"},
                        Case{SmtpServer::Mode::plain, {}, false, "PLAIN"}}) {
    SCOPED_TRACE(c.mechanism + (c.mode == SmtpServer::Mode::tls ? " tls" : " other"));
    SmtpServer::Options options;
    options.mode = c.mode;
    options.excludedMechanisms = c.excluded;
    // A new server for each case, so its list must hold exactly one message, and the mechanism and
    // TLS flag read from it belong to this case.
    SmtpServer modeServer(options);
    SmtpClient client(clientOptions(modeServer.port(), securityFor(c.mode)));
    client.connect();
    if (c.oauth) {
      client.loginXOAuth2(options.user, options.token);
    } else {
      client.login(options.user, options.password);
    }
    client.send("sender@example.test", {"bob@example.test"}, "Subject: hi\r\n\r\nbody\r\n");
    client.disconnect();
    auto received = modeServer.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].mechanism, c.mechanism);
    EXPECT_EQ(received[0].tls, c.mode != SmtpServer::Mode::plain);
    EXPECT_EQ(received[0].data, "Subject: hi\r\n\r\nbody\r\n");
  }
}

// Covers a password refused over STARTTLS and a token refused over implicit TLS. Both must surface
// as SmtpAuthenticationError with the server's 535, so a caller can tell a refused sign-in from a
// network failure, and neither may carry the secret.
TEST_F(SmtpClientTest, ARefusedSignInIsTypedAndNeverQuotesTheSecret) {
  const std::string wrongPassword = "wrong-password-4711";
  SmtpClient client(clientOptions(server->port(), ConnectionSecurity::startTLS));
  client.connect();
  try {
    client.login(server->options().user, wrongPassword);
    FAIL() << "signed in with a wrong password";
  } catch (const SmtpAuthenticationError& error) {
    EXPECT_EQ(error.code(), 535);
    EXPECT_TRUE(error.isPermanent());
    EXPECT_EQ(std::string(error.what()).find(wrongPassword), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("535"), std::string::npos) << error.what();
  }
  // The client is still in scope here, and secrets stay registered with Log for the client's
  // lifetime. A refused password must be hidden as well, so registration cannot wait until the
  // sign-in succeeds.
  EXPECT_EQ(Log::redact("said " + wrongPassword), "said <redacted>");

  SmtpServer::Options options;
  options.mode = SmtpServer::Mode::tls;
  SmtpServer tlsServer(options);
  SmtpClient oauth(clientOptions(tlsServer.port(), ConnectionSecurity::tls));
  oauth.connect();
  const std::string staleToken = "ya29.stale-token-0815";
  try {
    oauth.loginXOAuth2(options.user, staleToken);
    FAIL() << "signed in with a wrong token";
  } catch (const SmtpAuthenticationError& error) {
    EXPECT_EQ(error.code(), 535);
    EXPECT_EQ(std::string(error.what()).find(staleToken), std::string::npos);
  }
}

// One SMTP connection on loopback that sends a greeting and then answers
// every line the client sends with the next of `replies`.
class ScriptedSmtpServer {
 public:
  // Listens before the thread starts, so a client may connect as soon as the constructor returns,
  // even if accept has not run yet. The thread is started last because it reads listener_. The
  // replies move into the closure, as the parameter is gone once the constructor ends.
  explicit ScriptedSmtpServer(std::vector<std::string> replies) : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    port_ = testing::bindLoopback(listener_);
    if (::listen(listener_, 1) != 0) throw std::runtime_error("cannot listen on loopback");
    thread_ = std::thread([this, replies = std::move(replies)] {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      // MSG_NOSIGNAL turns a write to a client that has already hung up into an error instead of a
      // SIGPIPE that would end the test process. The result is dropped on purpose, since the read
      // loop notices the closed connection.
      auto say = [&](const std::string& reply) { (void)!::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL); };
      say("220 scripted ESMTP\r\n");
      size_t next = 0;
      char byte;
      // Reading one byte at a time finds each line end however TCP splits or joins the client's
      // writes. One reply is used per LF; once the script runs out the loop keeps reading in
      // silence until the client closes. An entry may itself hold several lines, as the EHLO
      // answers "250-...\r\n250 ..." do.
      while (::recv(connection, &byte, 1, 0) == 1) {
        if (byte == '\n' && next < replies.size()) say(replies[next++] + "\r\n");
      }
      ::close(connection);
    });
  }
  // The shutdown wakes a thread still waiting in accept when no client came. With a client
  // connected, join waits until that client closes, so the client must be declared after the
  // server and thereby destroyed first. The descriptor is closed only after the join, when the
  // thread can no longer use it.
  ~ScriptedSmtpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_;
  int port_ = 0;
  std::thread thread_;
};

// A server that echoes the sign-in line cut at its own limit shows the first
// characters of the response, the password's encoded form, or its last ones,
// with text of its own at the cut: wherever the cut falls and whatever
// stands beside it, no four characters of it reach the error (which is what
// the outbox keeps) or the password it decodes to.
TEST(SmtpClientRedaction, AnEchoCutAnywhereShowsNoPartOfTheResponse) {
  const std::string user = "someone@example.test";
  const std::string password = "correct-horse-92";
  // PLAIN carries its response on the AUTH line, so an echo of that line starts with the command.
  // LOGIN sends the encoded password alone on a line after two prompts, so nothing goes before it.
  struct Mechanism {
    const char* offered;
    std::string command;  // what goes before the encoded secret on its line
    std::string encoded;
    bool prompts;         // LOGIN asks for the name and then the password
  };
  // The PLAIN response is NUL, user, NUL, password, encoded as one piece. The NULs are added as
  // characters because a C string literal would end at them.
  const Mechanism mechanisms[] = {
      {"PLAIN", "AUTH PLAIN ", base64Encoded(std::string(1, '\0') + user + '\0' + password), false},
      {"LOGIN", "", base64Encoded(password), true},
  };
  for (const auto& mechanism : mechanisms) {
    for (const auto& echo : testing::cutEchoes(mechanism.command + mechanism.encoded)) {
      // A line break in the echo would end the scripted reply early and leave the rest to be read
      // as another reply, so those echoes are left out.
      if (echo.text.find('\n') != std::string::npos) continue;  // one line of answer
      SCOPED_TRACE(std::string(mechanism.offered) + ": " + echo.made);
      // The script follows the client line by line: the answer to EHLO, for LOGIN one prompt after
      // AUTH and one after the name, then the refusal. For LOGIN the refusal thus answers the line
      // that holds the password.
      std::vector<std::string> replies = {std::string("250-scripted\r\n250 AUTH ") + mechanism.offered};
      if (mechanism.prompts) replies.insert(replies.end(), {"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6"});
      replies.push_back("500 5.5.2 line too long: " + echo.text);
      replies.push_back("221 bye");
      ScriptedSmtpServer server(replies);
      SmtpClient client(clientOptions(server.port(), ConnectionSecurity::plain, "127.0.0.1"));
      client.connect();
      try {
        client.login(user, password);
        ADD_FAILURE() << "signed in";
      } catch (const SmtpAuthenticationError& error) {
        // Both texts are checked because callers can read either one: the sentence from what() and
        // the stored server text. Neither the encoded form nor the password it decodes to may
        // show; an empty run means nothing was found.
        for (const std::string& shown : {std::string(error.what()), error.serverText()}) {
          ASSERT_EQ(testing::shownRun(shown, mechanism.encoded), "") << shown;
          ASSERT_EQ(testing::shownRun(shown, password), "") << shown;
        }
      }
    }
  }
}

// A server that quotes a secret back in its refusal, wherever the secret
// falls against the length an error keeps: no part of it reaches the error.
TEST(SmtpClientRedaction, ASecretQuotedAtAnyOffsetStaysOutOfTheErrorWhereverItIsCut) {
  const std::string user = "someone@example.test";
  const std::string password = "correct-horse-92";
  const std::string token = "ya29.a0AfH6SMBq-token";
  struct Form {
    const char* name;
    std::string text;
    bool oauth;
  };
  // In the XOAUTH2 text the literal is split after "\x01" because a hex escape takes every hex
  // digit that follows, and the "a" of "auth" would be read as one.
  const std::vector<Form> forms = {
      {"password", password, false},
      {"PLAIN response", base64Encoded(std::string(1, '\0') + user + '\0' + password), false},
      {"token", token, true},
      {"XOAUTH2 response", base64Encoded("user=" + user + "\x01" "auth=Bearer " + token + "\x01\x01"), true},
  };
  for (const auto& form : forms) {
    // Slides the secret across the point where an error's text is cut. The 16-character password
    // starts at offsets from limit - 18, where it ends two characters before the cut, to limit +
    // 2, where it starts behind it; in between the cut falls inside it. Cutting before redacting
    // would leave a piece that no longer matches the whole secret. The subtraction is unsigned, so
    // the limit must be at least the form's length plus two, or the loop would not run.
    for (size_t offset = Log::kExcerptLimit - form.text.size() - 2; offset <= Log::kExcerptLimit + 2; ++offset) {
      SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(offset));
      const std::string refusal = "535 " + std::string(offset, '.') + form.text + " was not accepted";
      // With a token the server first answers AUTH with a 334 challenge; the client has to send
      // one more line before the 535 arrives. With a password the first refusal answers AUTH and
      // the second one answers QUIT, which disconnect must bear without throwing.
      ScriptedSmtpServer server({"250-scripted\r\n250 AUTH PLAIN XOAUTH2", form.oauth ? "334 e30=" : refusal, refusal,
                                 "221 bye"});
      SmtpClient client(clientOptions(server.port(), ConnectionSecurity::plain, "127.0.0.1"));
      client.connect();
      try {
        if (form.oauth) {
          client.loginXOAuth2(user, token);
        } else {
          client.login(user, password);
        }
        ADD_FAILURE() << "signed in";
        // ADD_FAILURE records the failure but does not leave the test, so the loop moves on to the
        // next offset by itself.
        continue;
      } catch (const SmtpAuthenticationError& error) {
        EXPECT_EQ(error.code(), 535);
        for (const std::string& shown : {std::string(error.what()), error.serverText()}) {
          // Tries each run of four characters, for the 16-character password 13 of them, so a
          // fragment counts as a leak just as the whole secret does.
          for (size_t at = 0; at + 4 <= form.text.size(); ++at) {
            ASSERT_EQ(shown.find(form.text.substr(at, 4)), std::string::npos) << shown;
          }
        }
      }
      client.disconnect();
    }
  }
}

// Passwords that share four characters with everyday words: a refusal
// after the sign-in's answer keeps its words, and only the whole password
// is hidden; in the answer an echo in capitals shows none of it.
TEST(SmtpClientRedaction, EverydayTextsAfterTheSignInKeepTheirWords) {
  struct Case {
    std::string password;
    std::string refusal;
    std::string shown;
  };
  // The first three passwords share a run such as "Mailbox" with the refusal but do not occur in
  // it whole, so the text must come through unchanged. Only "Summer2024!" is quoted in full and is
  // replaced.
  const std::vector<Case> cases = {
      {"Mailbox2024", "550 5.1.1 Mailbox does not exist", "550 5.1.1 Mailbox does not exist"},
      {"password123", "550 5.7.1 Invalid password; reset your password at https://example.com/password",
       "550 5.7.1 Invalid password; reset your password at https://example.com/password"},
      {"mymail99", "551 5.1.6 User moved to imap.gmail.com", "551 5.1.6 User moved to imap.gmail.com"},
      {"Summer2024!", "550 5.7.1 Summer2024! is not an address", "550 5.7.1 <redacted> is not an address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    // The refusal is placed at RCPT TO on purpose. The reply after the sign-in, here the one to
    // MAIL FROM, is still redacted piece by piece, so a refusal there would lose ordinary words.
    // The 250 after the refusal answers the reset that clears the failed message.
    ScriptedSmtpServer server({"250-scripted\r\n250 AUTH PLAIN", "235 2.7.0 Authenticated", "250 2.1.0 Ok", c.refusal,
                               "250 2.0.0 Reset", "221 bye"});
    SmtpClient client(clientOptions(server.port(), ConnectionSecurity::plain, "127.0.0.1"));
    client.connect();
    client.login("ann@example.com", c.password);
    try {
      client.send("ann@example.com", {"bob@example.com"}, "Subject: hi\r\n\r\nbody\r\n");
      ADD_FAILURE() << "sent";
    } catch (const SmtpError& error) {
      // The shown text includes the code, because the error puts code and text back together
      // inside the brackets: 550 and "5.1.1 Mailbox does not exist" become "(550 5.1.1 Mailbox
      // does not exist)".
      EXPECT_EQ(error.what(), "The server refused the recipient bob@example.com (" + c.shown + ").");
    }
  }
  // The sign-in's answer: an echo of the password in capitals.
  ScriptedSmtpServer server({"250-scripted\r\n250 AUTH LOGIN", "334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6",
                             "535 5.7.8 MAILBOX2024 not accepted for ANN", "221 bye"});
  SmtpClient client(clientOptions(server.port(), ConnectionSecurity::plain, "127.0.0.1"));
  client.connect();
  try {
    client.login("ann", "Mailbox2024");
    ADD_FAILURE() << "signed in";
  } catch (const SmtpAuthenticationError& error) {
    // The capitals still match "Mailbox2024", so in this reply the comparison ignores case. The
    // user name is not a secret and stays readable.
    EXPECT_STREQ(error.what(), "The server rejected the sign-in (535 5.7.8 <redacted> not accepted for ANN).");
  }
}

TEST_F(SmtpClientTest, NetworkAndTLSFailuresAreTyped) {
  // Nothing listens on this port, so the connection itself fails. No server has spoken, which is
  // why the code must be 0.
  SmtpClient refused(clientOptions(testing::unusedLoopbackPort(), ConnectionSecurity::tls, "127.0.0.1"));
  try {
    refused.connect();
    FAIL() << "connected to a closed port";
  } catch (const SmtpError& error) {
    EXPECT_EQ(error.kind(), SmtpError::Kind::connectionFailed);
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(std::string(error.what()).rfind("127.0.0.1 could not be reached", 0), 0u) << error.what();
  }

  // The host must be a DNS name or address among the certificate's
  // alternative names; its common name never counts.
  for (const auto& impostor : TestCA::shared().impostorsForLocalhost()) {
    // The certificate is checked on two paths, after the STARTTLS upgrade and straight after
    // connecting, and both must reject it with the same kind so that a caller can tell it from an
    // unreachable host.
    for (auto mode : {SmtpServer::Mode::startTLS, SmtpServer::Mode::tls}) {
      SCOPED_TRACE(impostor.names);
      SmtpServer::Options options;
      options.mode = mode;
      options.certificate = impostor.certificate;
      SmtpServer server(options);
      SmtpClient client(clientOptions(server.port(), securityFor(mode)));
      try {
        client.connect();
        ADD_FAILURE() << "accepted a certificate for another host";
      } catch (const SmtpError& error) {
        EXPECT_EQ(error.kind(), SmtpError::Kind::certificateRejected) << error.what();
      }
    }
  }

  // STARTTLS asked for but not offered: refused, never sent in the clear.
  SmtpServer::Options plainOptions;
  // This server does not offer STARTTLS. The stage is checked as well as the kind because
  // connectionFailed alone would also fit a server that could not be reached.
  plainOptions.mode = SmtpServer::Mode::plain;
  SmtpServer plainServer(plainOptions);
  SmtpClient downgraded(clientOptions(plainServer.port(), ConnectionSecurity::startTLS));
  try {
    downgraded.connect();
    FAIL() << "went on without STARTTLS";
  } catch (const SmtpError& error) {
    EXPECT_EQ(error.kind(), SmtpError::Kind::connectionFailed);
    EXPECT_EQ(error.stage(), SmtpError::Stage::startTLS);
  }

  // A server that accepts the connection but never greets.
  testing::SilentListener silent;
  auto options = clientOptions(silent.port(), ConnectionSecurity::plain, "127.0.0.1");
  // The listener accepts but sends no greeting, so the wait lasts exactly as long as the limit;
  // 300 ms keeps the test short.
  options.limits.connect = 300ms;
  SmtpClient waiting(options);
  EXPECT_THROW(waiting.connect(), TimeoutError);
}

TEST_F(SmtpClientTest, CancelFromAnotherThreadEndsAWaitAtOnce) {
  testing::SilentListener silent;
  auto options = clientOptions(silent.port(), ConnectionSecurity::plain, "127.0.0.1");
  // Far above the 10 s bound checked below, so a cancel without effect shows up as a TimeoutError
  // after a minute and cannot pass for a quick end.
  options.limits.connect = 60s;
  SmtpClient client(options);
  std::thread canceller([&] {
    // Gives connect() time to block in its wait for the greeting, so that cancel() has to
    // interrupt a call already under way.
    std::this_thread::sleep_for(100ms);
    client.cancel();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.connect(), CancelledError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // The thread refers to the local client, so it must end before the client is destroyed;
  // destroying a thread that is still joinable would also terminate the process.
  canceller.join();
}

TEST_F(SmtpClientTest, RefusalsCarryTheServersCodeAndLeaveTheConnectionUsable) {
  auto client = signedIn();
  struct Case {
    std::string sender;
    std::vector<std::string> recipients;
    std::string message;
    SmtpError::Stage stage;
    int code;
  };
  // The server picks its answer by address or header, so each case fails at a known stage. In the
  // first, bob is accepted before the second recipient is refused, and still nothing may be
  // delivered: a message goes to every recipient or to none.
  const std::vector<Case> cases = {
      {"sender@example.test", {"bob@example.test", "reject-me@example.test"}, "Subject: a\r\n\r\nx\r\n",
       SmtpError::Stage::recipient, 550},
      {"sender@example.test", {"busy@example.test"}, "Subject: b\r\n\r\nx\r\n", SmtpError::Stage::recipient, 451},
      {"reject@example.test", {"bob@example.test"}, "Subject: c\r\n\r\nx\r\n", SmtpError::Stage::mailFrom, 553},
      {"sender@example.test", {"bob@example.test"}, "X-Test-Reject: yes\r\n\r\nx\r\n", SmtpError::Stage::message,
       554},
  };
  size_t before = server->received().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    try {
      client->send(c.sender, c.recipients, c.message);
      ADD_FAILURE() << "the server accepted it";
    } catch (const SmtpError& error) {
      EXPECT_EQ(error.stage(), c.stage);
      EXPECT_EQ(error.code(), c.code);
      // Codes below 500 are temporary: 451 may succeed later, while 550, 553 and 554 will not.
      EXPECT_EQ(error.isTemporary(), c.code < 500);
      EXPECT_NE(std::string(error.what()).find(std::to_string(c.code)), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(server->received().size(), before);
  // Goes over the same connection as the four refusals. A sender or recipient left over from a
  // failed transaction would spoil this one, so it passes only if each refusal was cleaned up.
  client->send("sender@example.test", {"bob@example.test"}, "Subject: after\r\n\r\nstill fine\r\n");
  EXPECT_EQ(server->received().size(), before + 1);
}

TEST_F(SmtpClientTest, EnvelopeAddressesAreCheckedBeforeAnythingIsSent) {
  auto client = signedIn();
  size_t before = server->received().size();
  // The first two carry line breaks that would end the command and start another, such as a second
  // RCPT TO. The others lack an "@", contain a space or are empty. Each is tried both as recipient
  // and as sender, since both go into a command line.
  for (const std::string& bad : {std::string("bob@example.test>\r\nRCPT TO:<evil@example.test"),
                                 std::string("bob@example.test\nDATA"), std::string("no-at-sign"),
                                 std::string("two words@example.test"), std::string("")}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(client->send("sender@example.test", {bad}, "Subject: x\r\n\r\nx\r\n"), SmtpAddressError);
    EXPECT_THROW(client->send(bad, {"bob@example.test"}, "Subject: x\r\n\r\nx\r\n"), SmtpAddressError);
  }
  EXPECT_THROW(client->send("sender@example.test", {}, "Subject: x\r\n\r\nx\r\n"), SmtpAddressError);
  // An internationalised domain goes out in its ASCII form.
  client->send("sender@example.test", {"jürgen@bücher.example"}, "Subject: idn\r\n\r\nx\r\n");
  // A count of one more than before shows that none of the rejected sends delivered anything and
  // that the connection was still usable after them.
  auto received = server->received();
  ASSERT_EQ(received.size(), before + 1);
  // Only the domain has an ASCII form, so "bücher" becomes "xn--bcher-kva" while the part before
  // the "@" stays in UTF-8.
  EXPECT_EQ(received.back().recipients, std::vector<std::string>{"jürgen@xn--bcher-kva.example"});
}

TEST_F(SmtpClientTest, DotsLongLinesAndBareLineEndsSurviveTheDataPhase) {
  auto client = signedIn();
  // Mixes lines that begin with dots, a bare LF, a bare CR and a missing final line end. The 998
  // characters are the longest line SMTP allows, as its limit of 1000 includes CRLF. A lone dot
  // sent unescaped would end the message early.
  std::string raw = "Subject: dots\r\n\r\n.\r\n..\r\n.leading\r\nbare lf\nbare cr\r" + std::string(998, 'L') +
                    "\r\n. \r\nno final line end";
  client->send("sender@example.test", {"bob@example.test"}, raw);
  // The dots come back as written because the server takes off what the client added. Only line
  // ends differ: the bare LF and CR become CRLF, and the last line gains one.
  std::string expected = "Subject: dots\r\n\r\n.\r\n..\r\n.leading\r\nbare lf\r\nbare cr\r\n" + std::string(998, 'L') +
                         "\r\n. \r\nno final line end\r\n";
  EXPECT_EQ(server->received().back().data, expected);
}

TEST_F(SmtpClientTest, AMessageOverTheServersSizeIsRefusedBeforeItIsSent) {
  SmtpServer::Options options;
  options.sizeLimit = 2000;
  SmtpServer small(options);
  SmtpClient client(clientOptions(small.port(), ConnectionSecurity::startTLS));
  client.connect();
  client.login(options.user, options.password);
  EXPECT_EQ(client.extensions().at("SIZE"), "2000");
  try {
    // 16 bytes of header and blank line plus 3000 of body make 3016, over the announced 2000.
    // Sending it again cannot help, so the error must be permanent.
    client.send("sender@example.test", {"bob@example.test"}, "Subject: big\r\n\r\n" + std::string(3000, 'x'));
    FAIL() << "sent a message over the limit";
  } catch (const SmtpError& error) {
    EXPECT_TRUE(error.isPermanent());
  }
  EXPECT_TRUE(small.received().empty());
}

TEST(SmtpDataBlock, EscapesDotsAndNormalisesLineEnds) {
  struct Case {
    std::string message, block;
  };
  // An empty message yields only the terminator, with no blank line before it. A dot is doubled
  // just at the start of a line, so "..x" becomes "...x" and "a." stays. A final CRLF is added
  // when missing and not repeated when present, because the terminating dot must stand on a line
  // of its own.
  for (const auto& c : std::vector<Case>{
           {"", ".\r\n"},
           {"a\r\nb\r\n", "a\r\nb\r\n.\r\n"},
           {"a\nb", "a\r\nb\r\n.\r\n"},
           {"a\rb\r\n", "a\r\nb\r\n.\r\n"},
           {".\r\n", "..\r\n.\r\n"},
           {"..x\r\n.\r\nend", "...x\r\n..\r\nend\r\n.\r\n"},
           {"a.\r\n", "a.\r\n.\r\n"},
           {"\r\n\r\n", "\r\n\r\n.\r\n"},
       }) {
    EXPECT_EQ(SmtpClient::dataBlock(c.message), c.block) << c.message;
  }
}

}  // namespace
}  // namespace quillmere
