// The first run as a new user goes through it, in the real root view over a
// real application model: the welcome page, the address (looked up through
// an autoconfig file on a loopback HTTPS server), the password, the
// connection test against Dovecot and an SMTP server, the done page and
// "Open inbox" into the main window with the account syncing; then a second
// account through the add-account sheet, which closes when it is done.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "models/app/AppModel.h"
#include "models/setup/SetupFlow.h"
#include "net/HostLookup.h"
#include "platform/Keychain.h"
#include "platform/TLSTrust.h"
#include "tests/support/Dovecot.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/LoopbackDiscovery.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using Step = SetupFlow::Step;
using testing::Dovecot;
using testing::HttpsServer;
using testing::SmtpServer;
using testing::TestCA;
using testing::waitUntil;

// Both domains' servers answer under this name, resolved to loopback by the
// test host map, with a certificate for it from the test CA.
constexpr const char* kMailHost = "mail.setup.test";

class FirstRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& ca = TestCA::shared();
    ca.trust();
    testing::KeyringSession::shared();
    auto certificate = ca.issue("first-run-mail", {kMailHost});
    Dovecot::Options imap;
    imap.certificate = certificate;
    imap_ = new Dovecot(imap);
    imap_->seed("alice", "INBOX", {Dovecot::sampleMessage(1)});
    // One SMTP server per user: each knows one login.
    for (const char* user : {"alice", "bob"}) {
      SmtpServer::Options options;
      options.mode = SmtpServer::Mode::startTLS;
      options.user = user;
      options.password = std::string(user) + "-password";
      options.certificate = certificate;
      smtp_.push_back(new SmtpServer(options));
    }
    web_ = new HttpsServer(ca.localhost().certificateFile, ca.localhost().keyFile);
    web_->setHandler([](const testing::RecordedRequest& request) {
      HttpsServer::Reply reply;
      if (request.target == "/autoconfig.setup.test/mail/config-v1.1.xml")
        reply.body = testing::autoconfigDocument("setup.test", "setup.test Mail", kMailHost, imap_->imapsPort(), smtp_[0]->port());
      else if (request.target == "/autoconfig.other.test/mail/config-v1.1.xml")
        reply.body = testing::autoconfigDocument("other.test", "other.test Mail", kMailHost, imap_->imapsPort(), smtp_[1]->port());
      else
        reply.status = 404;
      return reply;
    });
    setTestHostMap({{kMailHost, "127.0.0.1"}});
  }
  static void TearDownTestSuite() {
    setTestHostMap({});
    delete web_;
    for (auto* server : smtp_) delete server;
    smtp_.clear();
    delete imap_;
  }

  void SetUp() override {
    // Discovery reaches only the HTTPS server: no MX records, no host
    // resolves, so the autoconfig file is the one answer.
    AppModelOptions options;
    options.serverLookups = testing::loopbackDiscovery(web_->port());
    model_ = std::make_unique<AppModel>(options);

    testing::prepareViewEngine(engine_);
    QString error;
    root_ = testing::createView(engine_, "RootView {}", {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}}, error);
    ASSERT_TRUE(root_) << qPrintable(error);
    testing::showInWindow(*root_, window_, QSize(1320, 820));
    window_.requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &window_; }));
  }
  void TearDown() override {
    const auto accounts = model_ ? model_->accounts() : std::vector<Account>{};
    root_.reset();
    model_.reset();
    for (const auto& account : accounts) Keychain::deletePassword(account.id);
  }

  static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name && child->isVisible()) return child;
      if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
  }
  static QQuickWindow* sheet(QQuickItem* root) { return root->findChild<QQuickWindow*>(QStringLiteral("addAccountSheet")); }
  // The setup flow of the wizard on screen: the first run's or the sheet's.
  SetupFlow* flow(QQuickWindow& window) {
    QQuickItem* wizard = itemIn(window.contentItem(), QStringLiteral("onboardingView"));
    return wizard ? qvariant_cast<SetupFlow*>(wizard->property("flow")) : nullptr;
  }
  bool pageShown(QQuickWindow& window, const char* page) { return itemIn(window.contentItem(), QString::fromLatin1(page)); }

  void type(QQuickWindow& window, const std::string& text) {
    for (char c : text) QTest::keyClick(&window, c);
  }
  void key(QQuickWindow& window, Qt::Key key) { QTest::keyClick(&window, key); }

  // From the address page to the done page: the address typed, its servers
  // found, the password typed, the connection test passed.
  void signIn(QQuickWindow& window, const std::string& address, const std::string& password) {
    ASSERT_TRUE(waitUntil([&] { return pageShown(window, "addressStep"); }));
    type(window, address);
    key(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return pageShown(window, "credentialsStep"); }, 30s));
    SetupFlow* setup = flow(window);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->imapHost(), kMailHost) << "found by the autoconfig file";
    ASSERT_TRUE(waitUntil([&] { return window.activeFocusItem() &&
                                       window.activeFocusItem()->objectName() != QStringLiteral("addressField"); }));
    type(window, password);
    EXPECT_EQ(setup->password().toStdString(), password) << "the password field has the keys";
    key(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return setup->step() == Step::done || setup->hasFailure(); }, 120s));
    ASSERT_FALSE(setup->hasFailure()) << setup->failureTitle().toStdString() << ": "
                                      << setup->failureAdvice().toStdString();
    ASSERT_TRUE(waitUntil([&] { return pageShown(window, "doneStep"); }));
  }

  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;

  static Dovecot* imap_;
  static std::vector<SmtpServer*> smtp_;
  static HttpsServer* web_;
};
Dovecot* FirstRunTest::imap_ = nullptr;
std::vector<SmtpServer*> FirstRunTest::smtp_;
HttpsServer* FirstRunTest::web_ = nullptr;

TEST_F(FirstRunTest, ANewUserReachesTheInboxAndAddsASecondAccountThroughTheSheet) {
  ASSERT_EQ(model_->phase(), AppModel::Phase::onboarding);
  ASSERT_TRUE(waitUntil([&] { return pageShown(window_, "welcomeStep"); }));
  key(window_, Qt::Key_Return);  // "Add your first account"
  ASSERT_NO_FATAL_FAILURE(signIn(window_, "alice@setup.test", "alice-password"));

  key(window_, Qt::Key_Return);  // "Open inbox"
  ASSERT_TRUE(waitUntil([&] { return model_->phase() == AppModel::Phase::main; }));
  ASSERT_TRUE(waitUntil([&] { return itemIn(window_.contentItem(), "listPane") && !pageShown(window_, "onboardingView"); }));
  ASSERT_EQ(model_->accounts().size(), 1u);
  EXPECT_EQ(model_->accounts()[0].address, "alice@setup.test");
  // Syncing: the message waiting on the server reaches the list.
  ASSERT_TRUE(waitUntil([&] { return !model_->threads().empty(); }, 60s));

  // The second account, through the sheet over the main window.
  model_->startAddingAccount();
  QQuickWindow* sheetWindow = sheet(root_.get());
  ASSERT_TRUE(sheetWindow);
  ASSERT_TRUE(waitUntil([&] { return sheetWindow->isVisible(); }));
  sheetWindow->requestActivate();
  ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == sheetWindow; }));
  ASSERT_NO_FATAL_FAILURE(signIn(*sheetWindow, "bob@other.test", "bob-password"));
  key(*sheetWindow, Qt::Key_Return);  // "Open inbox"
  ASSERT_TRUE(waitUntil([&] { return !sheetWindow->isVisible(); }));
  EXPECT_FALSE(model_->isAddingAccount());
  EXPECT_EQ(model_->phase(), AppModel::Phase::main);
  ASSERT_EQ(model_->accounts().size(), 2u);
  EXPECT_EQ(Keychain::password(model_->accounts()[1].id), "bob-password");
}

}  // namespace
}  // namespace quillmere
