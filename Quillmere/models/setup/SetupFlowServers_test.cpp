// The setup flow against real servers on loopback: discovery over HTTPS,
// the connection test against Dovecot and the SMTP server, and the verified
// account stored with its keyring item.
#include <gtest/gtest.h>

#include "models/app/AppModel.h"
#include "models/setup/SetupFlow.h"
#include "net/HostLookup.h"
#include "platform/Keychain.h"
#include "platform/Paths.h"
#include "platform/TLSTrust.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/Loopback.h"
#include "tests/support/LoopbackDiscovery.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using Step = SetupFlow::Step;
using testing::Dovecot;
using testing::HttpsServer;
using testing::SmtpServer;
using testing::TestCA;

// A real name for the servers, resolved to loopback by the test host map,
// with a certificate for it from the test CA.
constexpr const char* kMailHost = "mail.setup.test";

// The servers are static and shared by the whole suite, while googletest builds a new fixture,
// with its own home and AppModel, for each test. Accounts therefore don't carry over between
// tests, but state inside a server, such as a refused sign-in, does.
class SetupFlowServers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& ca = TestCA::shared();
    ca.trust();
    testing::KeyringSession::shared();
    auto certificate = ca.issue("setup-mail", {kMailHost});
    Dovecot::Options imap;
    imap.certificate = certificate;
    imap_ = new Dovecot(imap);
    SmtpServer::Options encrypted;
    encrypted.mode = SmtpServer::Mode::startTLS;
    encrypted.user = "alice";
    encrypted.password = "alice-password";
    encrypted.certificate = certificate;
    smtp_ = new SmtpServer(encrypted);
    // A copy with one change: user, password and certificate stay the same, but the mode is plain.
    // The bridge test connects here, while discovery hands out the port of the encrypted server.
    SmtpServer::Options plain = encrypted;
    plain.mode = SmtpServer::Mode::plain;
    plainSMTP_ = new SmtpServer(plain);
    web_ = new HttpsServer(ca.localhost().certificateFile, ca.localhost().keyFile);
    // This runs at request time and reads the ports from imap_ and smtp_ then, so both must be
    // alive whenever web_ can be asked. Only setup.test has a file; a lookup for loop.invalid gets
    // a 404, and the flow falls back to guessed host names.
    web_->setHandler([](const testing::RecordedRequest& request) {
      HttpsServer::Reply reply;
      if (request.target == "/autoconfig.setup.test/mail/config-v1.1.xml")
        reply.body = testing::autoconfigDocument("setup.test", "Setup Test Mail", kMailHost, imap_->imapsPort(), smtp_->port());
      else
        reply.status = 404;
      return reply;
    });
    setTestHostMap({{kMailHost, "127.0.0.1"}});
  }
  static void TearDownTestSuite() {
    setTestHostMap({});
    // The web server goes before the mail servers because its handler dereferences imap_ and
    // smtp_.
    delete web_;
    delete plainSMTP_;
    delete smtp_;
    delete imap_;
  }

  // The model is created after home_ and dropped in TearDown, before home_ goes. A test may reset
  // it earlier, since resetting an empty unique_ptr does nothing.
  void SetUp() override { app_ = std::make_unique<AppModel>(); }
  void TearDown() override { app_.reset(); }

  // Discovery through the HTTPS server alone: no MX records, no host
  // resolves, so only the autoconfig file can answer.
  static SetupFlow::Environment environment() {
    // Replaces discovery alone, so the connection test and the storing of the account remain those
    // of the standard environment.
    auto environment = SetupFlow::Environment::standard();
    environment.discover = [](std::string_view email, std::stop_token stop) {
      return ServerDiscovery::discover(email, testing::loopbackDiscovery(web_->port()), std::move(stop));
    };
    return environment;
  }

  // The wait ends on either outcome, a new step or an address error, so callers must check which
  // one they got. A failed ASSERT here leaves only this helper and not the calling test, which is
  // another reason to check the step afterwards.
  void submit(SetupFlow& flow, const QString& address) {
    flow.setEmail(address);
    flow.emailChanged();
    flow.submitAddress();
    ASSERT_TRUE(testing::waitUntil([&] { return flow.step() != Step::address || flow.emailError(); }, 30s));
  }

  // Connects and waits for the end: done or a failure.
  void attempt(SetupFlow& flow, const QString& password) {
    flow.setPassword(password);
    flow.connect(app_.get());
    ASSERT_TRUE(testing::waitUntil([&] { return flow.step() == Step::done || flow.failure(); }, 120s));
  }

  // The accounts in mail.sqlite, read on a connection of their own.
  static std::vector<Account> storedAccounts() { return Store(Paths::mailDatabase()).accounts(); }
  // Looks in the model and, through a fresh Store, in the database, which would also reveal a row
  // that the model doesn't list.
  void expectNothingStored() {
    EXPECT_TRUE(app_->accounts().empty());
    EXPECT_TRUE(storedAccounts().empty());
  }

  testing::ScopedHome home_;
  std::unique_ptr<AppModel> app_;

  static Dovecot* imap_;
  static SmtpServer* smtp_;
  static SmtpServer* plainSMTP_;
  static HttpsServer* web_;
};
Dovecot* SetupFlowServers::imap_ = nullptr;
SmtpServer* SetupFlowServers::smtp_ = nullptr;
SmtpServer* SetupFlowServers::plainSMTP_ = nullptr;
HttpsServer* SetupFlowServers::web_ = nullptr;

TEST_F(SetupFlowServers, DiscoveredNameOverTLSEndsInAStoredAccount) {
  SetupFlow flow(Step::address, environment());
  submit(flow, "alice@setup.test");
  ASSERT_EQ(flow.step(), Step::credentials);
  // This host comes from the autoconfig file. The guess would have been imap.setup.test, so the
  // check shows that discovery answered.
  EXPECT_EQ(flow.imapHost(), kMailHost);
  EXPECT_EQ(flow.username(), "alice");
  EXPECT_EQ(flow.label(), "Setup Test Mail");

  attempt(flow, "alice-password");
  ASSERT_FALSE(flow.failure()) << flow.failureTitle().toStdString() << ": " << flow.failureAdvice().toStdString();
  EXPECT_EQ(flow.step(), Step::done);
  for (ConnectStage stage : kAllConnectStages) EXPECT_EQ(flow.stageState(stage), SetupFlow::StageState::done);

  // This is a local copy read from disk, so the reference taken into it below stays valid after
  // app_ is reset.
  auto stored = storedAccounts();
  ASSERT_EQ(stored.size(), 1u);
  const Account& account = stored[0];
  EXPECT_EQ(account.imapHost, kMailHost);
  EXPECT_EQ(account.imapSecurity, ConnectionSecurity::tls);
  EXPECT_EQ(account.smtpSecurity, ConnectionSecurity::startTLS);
  EXPECT_EQ(app_->accounts(), stored);
  EXPECT_EQ(Keychain::password(account.id), "alice-password");
  // The model goes first, so it no longer holds the account when the password is removed. The
  // keyring session is shared, so the item is deleted by hand and not left for later tests.
  app_.reset();
  Keychain::deletePassword(account.id);
}

TEST_F(SetupFlowServers, LocalBridgeOnLoopbackSignsInUnencrypted) {
  SetupFlow flow(Step::address, environment());
  submit(flow, "alice@loop.invalid");
  ASSERT_EQ(flow.step(), Step::credentials);
  EXPECT_EQ(flow.imapHost(), "imap.loop.invalid");  // nothing found: the guess
  // The guess is replaced with loopback, once as a number and once as a name, and with the ports
  // of the plain listeners. No security is set here; the stored account shows that the flow
  // settled on plain for both.
  flow.setImapHost("127.0.0.1");
  flow.setImapPort(QString::number(imap_->imapPort()));
  flow.setSmtpHost("localhost");
  flow.setSmtpPort(QString::number(plainSMTP_->port()));
  flow.setUsername("alice");

  attempt(flow, "alice-password");
  ASSERT_FALSE(flow.failure()) << flow.failureTitle().toStdString() << ": " << flow.failureAdvice().toStdString();
  auto stored = storedAccounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].imapSecurity, ConnectionSecurity::plain);
  EXPECT_EQ(stored[0].smtpSecurity, ConnectionSecurity::plain);
  EXPECT_EQ(Keychain::password(stored[0].id), "alice-password");
  app_.reset();
  Keychain::deletePassword(stored[0].id);
}

TEST_F(SetupFlowServers, ClosedOutgoingPortFailsAtSending) {
  SetupFlow flow(Step::address, environment());
  submit(flow, "alice@setup.test");
  // Replaces just the port. The discovered IMAP settings still work, so reading succeeds and the
  // failure can come from sending alone.
  flow.setSmtpPort(QString::number(testing::unusedLoopbackPort()));
  attempt(flow, "alice-password");
  ASSERT_TRUE(flow.failure());
  EXPECT_EQ(flow.failure()->kind(), ConnectFailure::Kind::sendingFailed);
  using enum SetupFlow::StageState;
  std::vector<SetupFlow::StageState> rows;
  for (ConnectStage stage : kAllConnectStages) rows.push_back(flow.stageState(stage));
  EXPECT_EQ(rows, (std::vector{done, done, done, failed}));
  EXPECT_EQ(flow.failureTitle(), "Reading works, sending doesn't yet");
  EXPECT_TRUE(flow.failureAdvice().startsWith("The outgoing server (mail.setup.test) refused the connection: "))
      << flow.failureAdvice().toStdString();
  // A failure leaves the flow on the connecting step. The password was accepted by then, yet
  // nothing may be stored until sending works too.
  EXPECT_EQ(flow.step(), Step::connecting);
  expectNothingStored();
}

// Unusable input ends in an address message or a failed connection with
// advice; it never crashes and never stores anything.
TEST_F(SetupFlowServers, BadInputFailsWithAdvice) {
  // The edit runs only if the address was accepted, and spoils the server fields before
  // connecting.
  struct Case {
    const char* what;
    QString address;
    std::function<void(SetupFlow&)> edit;
  };
  auto hosts = [](QString imapHost, QString imapPort) {
    // Captures by value, because the returned function is kept in a Case and runs after the
    // arguments of hosts are gone.
    return [=](SetupFlow& flow) {
      flow.setImapHost(imapHost);
      flow.setImapPort(imapPort);
    };
  };
  auto none = [](SetupFlow&) {};
  const QString loopbackPort = QString::number(imap_->imapPort());
  // The NUL row passes its length, 16, because a C string would end at the NUL: 6 characters
  // before it, the NUL itself and 9 after. The port rows pair a bad port with a good host, and the
  // host rows do the reverse, so the failure has one cause.
  const Case cases[] = {
      {"10,000 characters", QString(10000, QLatin1Char('a')) + "@long.invalid", none},
      {"long domain", "me@" + QString(10000, QLatin1Char('b')) + ".invalid", none},
      {"control characters", QString("me@con\x01trol\x7f.invalid"), none},
      {"NUL", QString::fromUtf8("me@nul\0l.invalid", 16), none},
      {"several @", "a@b@c.invalid", none},
      {"IDN domain", QString::fromUtf8("me@bücher.invalid"), none},
      {"right-to-left domain", QString::fromUtf8("me@\u0645\u062b\u0627\u0644.invalid"), none},
      {"port 99999", "me@ports.invalid", hosts("127.0.0.1", "99999")},
      {"port -1", "me@ports.invalid", hosts("127.0.0.1", "-1")},
      {"port 9 9 3", "me@ports.invalid", hosts("127.0.0.1", "9 9 3")},
      {"full-width digits", "me@ports.invalid", hosts("127.0.0.1", QString::fromUtf8("１１４３"))},
      {"host with a space", "me@hosts.invalid", hosts("127.0.0.1 " + loopbackPort, loopbackPort)},
      {"host with a line break", "me@hosts.invalid", hosts(QString("localhost\nmail.setup.test"), loopbackPort)},
      {"host with CR LF inside", "me@hosts.invalid", hosts(QString("127.0.0.1\r\nx"), loopbackPort)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetupFlow flow(Step::address, environment());
    submit(flow, c.address);
    // Either outcome will do for a bad address: refused at once with a message, which ends the
    // row, or accepted and then unreachable.
    if (flow.step() == Step::address) {
      EXPECT_TRUE(flow.emailError());
      continue;
    }
    c.edit(flow);
    attempt(flow, "alice-password");
    ASSERT_TRUE(flow.failure());
    EXPECT_EQ(flow.failure()->kind(), ConnectFailure::Kind::unreachable) << flow.failure()->text();
    EXPECT_EQ(flow.failureTitle(), "Couldn't reach " + flow.imapHost().trimmed());
    EXPECT_EQ(flow.stageState(ConnectStage::reaching), SetupFlow::StageState::failed);
    EXPECT_EQ(flow.step(), Step::connecting);
  }
  expectNothingStored();
}

// Last: Dovecot delays sign-ins from loopback after a refused one.
TEST_F(SetupFlowServers, WrongPasswordFailsAtSigningInAndStoresNothing) {
  SetupFlow flow(Step::address, environment());
  submit(flow, "alice@setup.test");
  // The password is the sole difference from the run that succeeds, so the server is reached and
  // the failure has to come from signing in.
  attempt(flow, "not-the-password");
  ASSERT_TRUE(flow.failure());
  EXPECT_EQ(flow.failure(), ConnectFailure::rejected());
  EXPECT_EQ(flow.failedStage(), ConnectStage::signingIn);
  EXPECT_EQ(flow.failureTitle(), "The server didn't accept that password");
  expectNothingStored();
}

}  // namespace
}  // namespace quillmere
