// A new user's first run: the welcome page, the address typed (its servers
// found through an autoconfig file on a loopback HTTPS server), the
// password typed, the connection tested against Dovecot and SMTP, the done
// page, and "Open inbox" into the main window, where the message waiting
// on the server is listed. Every step by clicks and keys; on a laptop's
// small screen the server settings are opened and gone through by the
// keyboard alone, each field scrolled into view as Tab reaches it. And the
// failure step by keys: Return on a focused button is that button's.
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <functional>

#include "app/journeys/Journey.h"
#include "models/setup/SetupFlow.h"
#include "models/testing/ServerAccountTesting.h"
#include "net/HostLookup.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/LoopbackDiscovery.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

// The servers answer under this name, resolved to loopback by the test
// host map, with a certificate for it from the test CA.
constexpr const char* kMailHost = "mail.setup.test";

class FirstRunJourney : public Journey {
 protected:
  ~FirstRunJourney() override { setTestHostMap({}); }

  // Tab until the item of that name has the keyboard; at every stop the
  // item with it is on screen in the wizard with the focus ring around it
  // (a field shows its caret instead).
  void tabTo(const char* name) {
    QQuickItem* scroller = item(QStringLiteral("onboardingScroller"));
    ASSERT_TRUE(scroller);
    for (int stop = 0; stop < 20; ++stop) {
      key("Tab");
      QQuickItem* focused = focusedItem();
      ASSERT_TRUE(focused);
      const QRectF shown = scroller->mapRectToScene(scroller->boundingRect());
      QRectF at;
      EXPECT_TRUE(waitFor([&] {
        at = focused->mapRectToScene(focused->boundingRect());
        return shown.contains(at);
      }, 2s)) << focused->objectName().toStdString() << " has the keyboard out of view";
      const QVariant readOnly = focused->property("readOnly");
      if (!readOnly.isValid() || readOnly.toBool()) {
        QQuickItem* ring = item(QStringLiteral("focusRingShape"), 2s);
        EXPECT_TRUE(ring && ring->mapRectToScene(ring->boundingRect()).adjusted(-1, -1, 1, 1).contains(at))
            << focused->objectName().toStdString() << " has the keyboard without its ring";
      }
      if (focused->objectName() == QLatin1String(name)) return;
    }
    FAIL() << "Tab never reached " << name;
  }
  // Starts the mail servers (Dovecot and SMTP under kMailHost, and the
  // autoconfig file's HTTPS server) and the application on its first run;
  // `waiting` messages wait in the inbox (from 1 "Welcome aboard" on).
  void launchFirstRun(int waiting = 1);
  SetupFlow* flow() const {
    QQuickItem* wizard = item(QStringLiteral("onboardingView"), 1s);
    return wizard ? qvariant_cast<SetupFlow*>(wizard->property("flow")) : nullptr;
  }
  // Goes from the welcome page to the password step for alice@setup.test.
  void toPassword();

  std::unique_ptr<Dovecot> imap_;
  std::unique_ptr<SmtpServer> smtp_;
  std::unique_ptr<HttpsServer> web_;

  // The first run through to the inbox; with `byKeyboard`, the server
  // settings are opened by their toggle's key, every field down to the
  // outgoing server's port is reached by Tab, and the account is connected
  // by its button's key.
  void run(bool byKeyboard);
};

// On a laptop's screen the server settings run below the fold.
class SmallScreenFirstRunJourney : public FirstRunJourney {
 protected:
  void SetUp() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->size() != QSize(980, 700)) GTEST_SKIP() << "runs on a 980x700 screen";
  }
};

// On a netbook's screen the welcome page runs below the fold.
class NetbookScreenFirstRunJourney : public FirstRunJourney {
 protected:
  void SetUp() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->size() != QSize(1024, 600)) GTEST_SKIP() << "runs on a 1024x600 screen";
  }
};

TEST_F(FirstRunJourney, FromTheWelcomePageToTheInbox) { run(false); }

TEST_F(SmallScreenFirstRunJourney, ServerSettingsByKeyboard) { run(true); }

// The welcome page taller than the window scrolls by keys: Page Down and
// End bring its three promises whole into view, each at its own full
// height, Page Up and Home go back to the top; Return still adds an account.
TEST_F(NetbookScreenFirstRunJourney, TheWelcomePageScrollsByKeys) {
  ASSERT_NO_FATAL_FAILURE(launchFirstRun());
  ASSERT_TRUE(item(QStringLiteral("welcomeStep"), 30s));
  QQuickItem* scroller = item(QStringLiteral("onboardingScroller"));
  QQuickItem* promises = item(QStringLiteral("welcomePromises"));
  ASSERT_TRUE(scroller && promises);
  auto scrolled = [&] { return scroller->property("contentY").toDouble(); };
  auto promisesShown = [&] {
    return scroller->mapRectToScene(scroller->boundingRect())
        .contains(promises->mapRectToScene(promises->boundingRect()));
  };
  // Each card as tall as its text needs.
  for (QQuickItem* card : promises->childItems())
    EXPECT_GE(card->height() + 0.5, card->implicitHeight()) << "a promise is cut to " << card->height();
  // Once the page has settled in.
  waitFor([] { return false; }, 1500ms);
  ASSERT_FALSE(promisesShown()) << "the page fits the window: nothing to scroll";

  struct Step {
    const char* keys;
    std::function<bool(double before)> done;
    const char* says;
  };
  const Step steps[] = {
      {"Next", [&](double before) { return scrolled() > before; }, "Page Down scrolls down"},
      {"Prior", [&](double before) { return scrolled() < before; }, "Page Up scrolls back"},
      {"End", [&](double) { return promisesShown(); }, "End shows the promises whole"},
      {"Home", [&](double) { return scrolled() <= 0; }, "Home goes back to the top"},
      {"Down", [&](double before) { return scrolled() > before; }, "Down scrolls a line"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.says);
    const double before = scrolled();
    key(step.keys);
    EXPECT_TRUE(waitFor([&] { return step.done(before); }, 2s)) << "at " << scrolled() << " from " << before;
  }
  key("Return");
  EXPECT_TRUE(item(QStringLiteral("addressStep"), 10s)) << "Return no longer adds an account";
}

void FirstRunJourney::launchFirstRun(int waiting) {
  useTestServers();
  auto certificate = TestCA::shared().issue("first-run-journey", {kMailHost});
  Dovecot::Options imapOptions;
  imapOptions.certificate = certificate;
  imap_ = std::make_unique<Dovecot>(imapOptions);
  std::vector<std::string> inbox = {message(1, "Amanda Reyes <amanda@example.com>", "Welcome aboard")};
  for (int n = 2; n <= waiting; ++n) inbox.push_back(message(n, "Ben Ode <ben@example.com>", "Note " + std::to_string(n)));
  imap_->seed("alice", "INBOX", inbox);
  SmtpServer::Options smtpOptions = aliceSmtpOptions();
  smtpOptions.certificate = certificate;
  smtp_ = std::make_unique<SmtpServer>(smtpOptions);
  web_ = std::make_unique<HttpsServer>(TestCA::shared().localhost().certificateFile, TestCA::shared().localhost().keyFile);
  web_->setHandler([this](const RecordedRequest& request) {
    HttpsServer::Reply reply;
    if (request.target == "/autoconfig.setup.test/mail/config-v1.1.xml")
      reply.body = autoconfigDocument("setup.test", "setup.test Mail", kMailHost, imap_->imapsPort(), smtp_->port());
    else
      reply.status = 404;
    return reply;
  });
  setTestHostMap({{kMailHost, "127.0.0.1"}});

  AppModel::Options options = serverModelOptions(home().home() / "data");
  options.serverLookups = loopbackDiscovery(web_->port());
  ASSERT_NO_FATAL_FAILURE(launch(options));
  ASSERT_EQ(model().phase(), AppModel::Phase::onboarding);
}

void FirstRunJourney::toPassword() {
  ASSERT_TRUE(item(QStringLiteral("welcomeStep"), 30s));
  click(item(QStringLiteral("addFirstAccount")));
  ASSERT_TRUE(item(QStringLiteral("addressStep"), 30s));
  click(item(QStringLiteral("addressField")));
  type("alice@setup.test");
  click(item(QStringLiteral("continueButton")));
  ASSERT_TRUE(item(QStringLiteral("passwordField"), 30s));
  ASSERT_TRUE(flow());
  EXPECT_EQ(flow()->imapHost(), kMailHost) << "found by the autoconfig file";
  // The page gives the password field the keyboard as it slides in; a
  // click aimed while it moves may land on the field below.
  if (!waitFor([&] { return focusedItem() && focusedItem()->objectName() == QLatin1String("passwordField"); }, 3s))
    click(item(QStringLiteral("passwordField")));
}

// A wrong password fails the connection test. Tab to "Try again" and
// Return tries again (it used to run "Edit details", the step's default);
// Tab to "Edit details" and Return goes back to the password; there
// Return, from the field, connects.
TEST_F(FirstRunJourney, TheFailureStepByKeys) {
  ASSERT_NO_FATAL_FAILURE(launchFirstRun());
  ASSERT_NO_FATAL_FAILURE(toPassword());
  type("not the password");
  key("Return");
  auto failed = [&] { return flow() && flow()->step() == SetupFlow::Step::connecting && flow()->hasFailure(); };
  ASSERT_TRUE(waitFor(failed, 60s)) << "the wrong password did not fail";

  struct Step {
    const char* name;
    const char* button;  // Tab to it first, or none
    std::function<bool()> done;
  };
  int attempt = flow()->attemptID();
  const Step steps[] = {
      {"Return on Try again tries again", "tryAgain",
       [&] { return failed() && flow()->attemptID() == attempt + 1; }},
      {"Return on Edit details edits them", "editDetails",
       [&] { return flow()->step() == SetupFlow::Step::credentials; }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(tabTo(step.button));
    key("Return");
    EXPECT_TRUE(waitFor(step.done, 60s)) << "step " << static_cast<int>(flow()->step()) << ", attempt "
                                         << flow()->attemptID() << " after " << attempt;
  }

  ASSERT_TRUE(waitFor([&] { return focusedItem() && focusedItem()->objectName() == QLatin1String("passwordField"); }, 3s))
      << "the password field does not have the keyboard";
  key("ctrl+a");
  type(kServerPassword);
  key("Return");
  ASSERT_TRUE(waitFor([&] { return !flow() || flow()->step() == SetupFlow::Step::done || flow()->hasFailure(); }, 60s));
  ASSERT_TRUE(flow());
  EXPECT_FALSE(flow()->hasFailure()) << flow()->failureTitle().toStdString();
  EXPECT_TRUE(item(QStringLiteral("doneStep"), 30s));
}

// The last steps by the keyboard: Tab to "Open inbox" and Return, and the
// list has the keyboard, its keys working at once.
TEST_F(FirstRunJourney, OpenInboxByItsKeyAndTheListsKeysWork) {
  ASSERT_NO_FATAL_FAILURE(launchFirstRun(3));
  ASSERT_NO_FATAL_FAILURE(toPassword());
  type(kServerPassword);
  key("Return");
  ASSERT_TRUE(item(QStringLiteral("doneStep"), 60s)) << "not connected";
  ASSERT_NO_FATAL_FAILURE(tabTo("openInbox"));
  key("Return");
  ASSERT_TRUE(item(QStringLiteral("listPane"), 30s));
  // A first message from a stranger may sort into either tab: All lists them.
  model().setInboxSplit(InboxSplit::all);
  ASSERT_TRUE(waitFor([&] { return model().threads().size() == 3 && item(QStringLiteral("threadTable"), 0s); }, 60s))
      << "the waiting messages are not listed";

  auto open = [&] { return model().openThread() ? model().openThread()->subject : std::string(); };
  std::string first;
  struct Step {
    const char* keys;
    std::function<bool()> done;
  };
  const Step steps[] = {
      {"", [&] { return inList(); }},
      {"j", [&] { return !(first = open()).empty(); }},
      {"Return", [&] { return open() == first && inList(); }},
      {"e", [&] { return model().threads().size() == 2; }},
      {"Escape", [&] { return inList(); }},
      {"j", [&] { return !open().empty() && open() != first; }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    if (*step.keys) key(step.keys);
    EXPECT_TRUE(waitFor(step.done, 10s)) << "the keyboard is on " << focusedName() << ", open: " << open();
    std::string unseen;
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen()).empty(); }, 2s)) << unseen;
  }
}

void FirstRunJourney::run(bool byKeyboard) {
  ASSERT_NO_FATAL_FAILURE(launchFirstRun());
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* page;  // the page on screen after it
  };
  const Step steps[] = {
      {"welcome", [] {}, "welcomeStep"},
      {"Add your first account", [&] { click(item(QStringLiteral("addFirstAccount"))); }, "addressStep"},
      {"the address",
       [&] {
         click(item(QStringLiteral("addressField")));
         type("alice@setup.test");
         click(item(QStringLiteral("continueButton")));
       },
       "passwordField"},
      {"the password",
       [&] {
         ASSERT_TRUE(flow());
         EXPECT_EQ(flow()->imapHost(), kMailHost) << "found by the autoconfig file";
         // The page gives the password field the keyboard as it slides in;
         // a click aimed while it moves may land on the field below.
         if (!waitFor([&] { return focusedItem() && focusedItem()->objectName() == QLatin1String("passwordField"); }, 3s))
           click(item(QStringLiteral("passwordField")));
         type(kServerPassword);
         // Tab reaches the settings toggle, on screen with its focus shown.
         ASSERT_NO_FATAL_FAILURE(tabTo("serverSettingsToggle"));
         if (byKeyboard) {
           // Its key closes the settings (open for a server found by its
           // file) and opens them again.
           auto fieldsShown = [&] { return item(QStringLiteral("serverFields"), 0s) != nullptr; };
           const bool wasOpen = fieldsShown();
           key("space");
           ASSERT_TRUE(waitFor([&] { return fieldsShown() != wasOpen; }, 2s)) << "the toggle's key did nothing";
           if (wasOpen) key("space");
           ASSERT_TRUE(waitFor(fieldsShown, 2s)) << "the toggle's key did not open the settings";
           ASSERT_NO_FATAL_FAILURE(tabTo("smtpPortField"));
           ASSERT_NO_FATAL_FAILURE(tabTo("connectAccount"));
           key("space");
         } else {
           click(item(QStringLiteral("connectAccount")));
         }
         ASSERT_TRUE(waitFor([&] { return !flow() || flow()->step() == SetupFlow::Step::done || flow()->hasFailure(); }, 60s));
         ASSERT_TRUE(flow());
         ASSERT_FALSE(flow()->hasFailure()) << flow()->failureTitle().toStdString() << ": "
                                            << flow()->failureAdvice().toStdString();
         if (byKeyboard) {
           // The page that had the keyboard is gone: no ring round the whole window.
           ASSERT_TRUE(item(QStringLiteral("doneStep"), 30s));
           waitFor([] { return false; }, 300ms);
           QQuickItem* ring = item(QStringLiteral("focusRingShape"), 0s);
           EXPECT_FALSE(ring && ring->width() >= window()->width() * 0.9 &&
                        ring->height() >= window()->contentItem()->height() * 0.9)
               << "a focus ring round the whole window";
         }
       },
       "doneStep"},
      {"Open inbox", [&] { click(item(QStringLiteral("openInbox"))); }, "listPane"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(step.act());
    ASSERT_TRUE(item(QString::fromLatin1(step.page), 30s)) << step.page << " is not on screen";
  }
  ASSERT_EQ(model().accounts().size(), 1u);
  EXPECT_EQ(model().accounts()[0].address, "alice@setup.test");
  // A first message from a stranger may sort into either tab: All lists it.
  click(item(QStringLiteral("splitTab"),
             [](QQuickItem* tab) { return tab->property("title").toString() == QLatin1String("All"); }));
  EXPECT_TRUE(waitFor([&] { return model().threads().size() == 1 && item(QStringLiteral("threadTable"), 0s); }, 60s))
      << "the waiting message is not listed";
  expectTableShowsItsRows("the inbox came");
  EXPECT_FALSE(item(QStringLiteral("onboardingView"), 0s));
}

}  // namespace
}  // namespace quillmere::testing
