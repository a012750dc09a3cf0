/*
 * Runs the connection test against live local servers and checks which stages it reports and how
 * it fails. A helper gathers the stages and the thrown failure into one value, so that a case can
 * check both the step reached last and the sentence a user would read. The fixture's Dovecot and
 * SMTP servers are shared by its tests. A failure case starts from an account that works and
 * spoils a setting or two, or points it at a scripted IMAP server that ends the sign-in in a
 * chosen way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ConnectFailure.h"
#include "engine/MailEngine.h"
#include "engine/UserMessage.h"
#include "tests/support/Dovecot.h"
#include "tests/support/Loopback.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/SmtpServer.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::SmtpServer;
using testing::TestCA;

struct Outcome {
  std::vector<ConnectStage> stages;
  std::optional<ConnectFailure> failure;
};

// Catches ConnectFailure alone, so any other exception escapes and fails the test. The stages
// gathered before the throw are kept.
Outcome verify(const Account& account, const std::string& password) {
  Outcome outcome;
  try {
    MailEngine::verify(account, password, [&](ConnectStage stage) { outcome.stages.push_back(stage); });
  } catch (const ConnectFailure& failure) {
    outcome.failure = failure;
  }
  return outcome;
}

class ConnectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    imap_ = new Dovecot();
    SmtpServer::Options options;
    options.mode = SmtpServer::Mode::tls;
    options.user = "alice";
    options.password = "alice-password";
    smtp_ = new SmtpServer(options);
  }
  static void TearDownTestSuite() {
    delete smtp_;
    delete imap_;
  }
  static Account account() {
    Account account;
    account.imapHost = Dovecot::kHost;
    account.imapPort = imap_->imapPort();
    account.imapSecurity = ConnectionSecurity::startTLS;
    account.smtpHost = "localhost";
    account.smtpPort = smtp_->port();
    account.smtpSecurity = ConnectionSecurity::tls;
    account.username = "alice";
    return account;
  }
  // Static because gtest builds a new fixture object for each test, while the servers last for the
  // whole suite.
  static Dovecot* imap_;
  static SmtpServer* smtp_;
};
Dovecot* ConnectionTest::imap_ = nullptr;
SmtpServer* ConnectionTest::smtp_ = nullptr;

using enum ConnectStage;

TEST_F(ConnectionTest, GoodSettingsPassEveryStageInOrder) {
  auto outcome = verify(account(), "alice-password");
  // The text after << is evaluated only when the expectation fails, so the empty optional is not
  // dereferenced on a pass.
  EXPECT_FALSE(outcome.failure) << outcome.failure->what();
  EXPECT_EQ(outcome.stages, (std::vector<ConnectStage>{reaching, signingIn, folders, sending}));
}

TEST_F(ConnectionTest, FailuresNameTheirStepAndSentence) {
  struct Case {
    const char* what;
    std::function<void(Account&)> change;
    std::string password;
    ConnectStage lastStage;
    std::string message;
  };
  int closed = testing::unusedLoopbackPort();
  int closedSMTP = testing::unusedLoopbackPort();
  // Servers that end the sign-in in other ways: only a refusal of the
  // credentials blames the password.
  auto answeringLogin = [](std::string answer) {
    // The handler holds its own copy of `answer`, as the server goes on calling it after this
    // lambda has returned.
    return std::make_unique<testing::ScriptedImapServer>(
        "* OK [CAPABILITY IMAP4rev1] ready\r\n", [answer](const std::string& line) -> std::string {
          return line.find(" LOGIN ") != std::string::npos ? answer : "$TAG BAD unexpected\r\n";
        });
  };
  auto dropping = answeringLogin("");
  auto saysBye = answeringLogin("* BYE shutting down\r\n$CLOSE");
  auto refusesByBye = answeringLogin("* BYE [AUTHENTICATIONFAILED] Invalid credentials\r\n$CLOSE");
  // The port is copied out at once, so a case holds no reference to its server; the server itself
  // has to stay alive until the loop is done.
  auto on = [](const testing::ScriptedImapServer& server) {
    return [port = server.port()](Account& a) {
      a.imapHost = "127.0.0.1";
      a.imapPort = port;
      a.imapSecurity = ConnectionSecurity::plain;
    };
  };
  const Case cases[] = {
      {"wrong password", [](Account&) {}, "wrong", signingIn, "The server rejected the password."},
      {"closed port", [&](Account& a) { a.imapHost = "127.0.0.1"; a.imapPort = closed; }, "alice-password", reaching,
       "127.0.0.1 could not be reached."},
      {"unknown user", [](Account& a) { a.username = "mallory"; }, "alice-password", signingIn,
       "The server rejected the password."},
      {"closed SMTP port", [&](Account& a) { a.smtpPort = closedSMTP; }, "alice-password", sending, ""},
      {"dropped at LOGIN", on(*dropping), "alice-password", signingIn, "127.0.0.1 could not be reached."},
      {"BYE at LOGIN", on(*saysBye), "alice-password", signingIn, "127.0.0.1 could not be reached."},
      {"BYE refusing LOGIN", on(*refusesByBye), "alice-password", signingIn, "The server rejected the password."},
      // Ports that speak TLS from the first byte never greet in the clear.
      {"TLS port tried with STARTTLS", [](Account& a) { a.imapPort = imap_->imapsPort(); }, "alice-password",
       reaching, "localhost could not be reached."},
      {"TLS port tried in the clear", [](Account& a) {
         a.imapPort = imap_->imapsPort();
         a.imapSecurity = ConnectionSecurity::plain;
       }, "alice-password", reaching, "localhost could not be reached."},
      {"TLS SMTP port tried with STARTTLS", [](Account& a) { a.smtpSecurity = ConnectionSecurity::startTLS; },
       "alice-password", sending, "The server took too long to answer."},
  };
  for (const auto& c : cases) {
    // A fresh account for each case, so that one case's change does not reach the next.
    Account changed = account();
    c.change(changed);
    auto outcome = verify(changed, c.password);
    ASSERT_TRUE(outcome.failure) << c.what;
    ASSERT_FALSE(outcome.stages.empty());
    EXPECT_EQ(outcome.stages.back(), c.lastStage) << c.what;
    // Getting as far as `sending` also shows that the IMAP steps passed with the change in place.
    // An empty `message` leaves the wording open and asks only that there is some.
    if (c.lastStage == sending) {
      EXPECT_EQ(outcome.failure->kind(), ConnectFailure::Kind::sendingFailed) << c.what;
      EXPECT_FALSE(userMessage(*outcome.failure).empty());
      if (!c.message.empty()) {
        EXPECT_EQ(userMessage(*outcome.failure), c.message) << c.what;
      }
    } else {
      EXPECT_EQ(userMessage(*outcome.failure), c.message) << c.what;
    }
  }
}

// Covers both ends of the range: 0 and 3 are stages, while -1 and 4, just outside it, give none.
TEST(ConnectStage, RawValues) {
  EXPECT_EQ(connectStage(0), reaching);
  EXPECT_EQ(connectStage(3), sending);
  EXPECT_FALSE(connectStage(4));
  EXPECT_FALSE(connectStage(-1));
  EXPECT_EQ(kAllConnectStages.front(), reaching);
}

}  // namespace
}  // namespace quillmere
