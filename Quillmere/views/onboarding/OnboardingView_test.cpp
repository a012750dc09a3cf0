// The setup wizard drawn offscreen over a flow whose lookups, tests and
// Microsoft sign-ins the test controls: the page per step, the counter,
// the keys, the tiles, the branches of the credentials page, the stage rows,
// the done page's buttons, the sheet, and reduced motion.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/app/AppModel.h"
#include "models/testing/SetupFlowFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/Motion.h"
#include "views/design/Theme.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::waitUntil;
using Step = SetupFlow::Step;
using namespace std::chrono_literals;

// Drives the setup wizard with synthetic clicks and keys in one window, and checks the page it
// draws against the state of its flow. SetUp() makes the model, the engine and the focused window;
// open() then puts a fresh flow and view in it at a chosen step. Work the flow starts waits in
// `fakes_` until a test calls runAll() or deliverSignIn(), so a page can be examined while a
// lookup, connection test or sign-in is still pending. Items are found by object name, and
// settle() has to run between a change and a check that expects the page at rest.
class OnboardingViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    // The demo model is in its main phase from the start, so the wizard here is shown by open()
    // and not by the model's own phase.
    options.demo = true;
    // The model's data lies under the scoped home, so `home_` has to outlive `model_`.
    options.directory = home_.home() / "data";
    model_ = std::make_unique<AppModel>(options);
    testing::prepareViewEngine(engine_);
    window_.resize(900, 900);
    window_.show();
    window_.requestActivate();
    // Items hold active focus only while their window is the focused one, so no key may be sent
    // before this.
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &window_; }));
    // The ring every window has, which brings what the keyboard reaches into sight.
    QQmlComponent ring(&engine_);
    ring.setData("import QtQuick\nimport Quillmere\nFocusRing { anchors.fill: parent }\n",
                 QUrl(QStringLiteral("qrc:/test/Ring.qml")));
    ring_.reset(qobject_cast<QQuickItem*>(ring.create()));
    ASSERT_TRUE(ring_) << qPrintable(ring.errorString());
    // A visual parent does not own the item: `ring_` still deletes it, and does so before
    // `window_` goes.
    ring_->setParentItem(window_.contentItem());
  }
  // Motion is one instance shared by the whole process, so it is put back here, where it also runs
  // after a test that stopped at a failed assertion.
  void TearDown() override { Motion::instance().setReduced(false); }

  // The wizard over `flow_`, as the first run (or the sheet) shows it.
  void open(Step step, bool isSheet = false) {
    // Assigning destroys the previous flow. A test that opens twice must reset `view_` first, or
    // the old view would outlive the flow it was given.
    flow_ = std::make_unique<SetupFlow>(step, fakes_.environment());
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport Quillmere\nOnboardingView {}\n", QUrl(QStringLiteral("qrc:/test/Onboarding.qml")));
    // Initial properties are set before the component completes, so the view does not start up
    // without its model and flow.
    view_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())},
         {QStringLiteral("flow"), QVariant::fromValue<QObject*>(flow_.get())},
         {QStringLiteral("isSheet"), isSheet}})));
    ASSERT_TRUE(view_) << qPrintable(component.errorString());
    view_->setParentItem(window_.contentItem());
    // The view has no anchors to follow the window; a test that resizes the window has to set this
    // size again.
    view_->setSize(QSizeF(900, 900));
    settle();
  }
  // Runs the event loop for a fixed time instead of waiting for a condition, so it also serves
  // checks that nothing has changed.
  void settle() { testing::processEventsFor(400ms); }

  // Searches depth first and leaves out `parent` itself. A hidden match is passed over, so null
  // means "not on screen" as well as "not there"; opacity plays no part, and an item that is
  // fading still counts.
  static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name && child->isVisible()) return child;
      if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
  }
  // A visible item of the page now on screen.
  QQuickItem* item(const char* name) {
    // While pages change, the leaving page is still in the view and may hold items of the same
    // name; starting at the current frame keeps the search to the page that is arriving.
    QQuickItem* frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
    return frame ? itemIn(frame, QString::fromLatin1(name)) : nullptr;
  }
  // The page is the first child of the frame's body; null while there is no frame or its body is
  // empty.
  QQuickItem* page() {
    QQuickItem* frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
    if (!frame) return nullptr;
    QQuickItem* body = qvariant_cast<QQuickItem*>(frame->property("body"));
    return body && !body->childItems().isEmpty() ? body->childItems().first() : nullptr;
  }
  void click(QQuickItem* target) {
    // On a null target this leaves only the helper: the failure is recorded and the calling test
    // goes on.
    ASSERT_TRUE(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window_, Qt::LeftButton, {}, centre.toPoint());
    settle();
  }
  // Sends one key per char, so the text must be ASCII; other addresses are set on the flow
  // directly. It does not settle, unlike key() and click(), so callers do that before they read
  // the page.
  void type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(&window_, *c);
  }
  void key(Qt::Key key) {
    QTest::keyClick(&window_, key);
    settle();
  }
  // At the credentials step for `address`, as the address step leaves it.
  void credentialsFor(const QString& address) {
    flow_->setEmail(address);
    flow_->emailChanged();
    flow_->submitAddress();
    fakes_.runAll();
    settle();
    ASSERT_EQ(flow_->step(), Step::credentials);
  }

  // Members are destroyed from the last to the first: the view goes before the window, engine,
  // flow and model it uses, and the flow before the fakes its environment came from. Keep this
  // order when adding one.
  testing::ScopedHome home_;
  testing::SetupFakes fakes_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<SetupFlow> flow_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> ring_;
  std::unique_ptr<QQuickItem> view_;
};

TEST_F(OnboardingViewTest, EachStepHasItsPageAndWidth) {
  open(Step::welcome);
  struct Case {
    Step step;
    const char* page;
    qreal width;
  };
  const Case cases[] = {
      {Step::welcome, "welcomeStep", 620},     {Step::address, "addressStep", 460},
      {Step::credentials, "credentialsStep", 460}, {Step::connecting, "connectingStep", 460},
      {Step::done, "doneStep", 460},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // setStep() jumps straight to a page, without the address or password that the normal way
    // there asks for.
    flow_->setStep(c.step);
    settle();
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->objectName(), c.page);
    EXPECT_EQ(page()->width(), c.width);
  }
  // The glow belongs to the view and not to a page, so the search starts at the view.
  EXPECT_TRUE(itemIn(view_.get(), "accentGlow")) << "the first run glows";
}

TEST_F(OnboardingViewTest, TheCounterMarksTheStep) {
  open(Step::address, true);
  EXPECT_FALSE(itemIn(view_.get(), "accentGlow")) << "the sheet has no glow";
  struct Case {
    Step step;
    QString text;
    qreal widths[3];
    bool accent[3];
  };
  // The current step's mark is 18 wide and the others 6, while the accent colours the current mark
  // and those before it. At step 2 that gives widths 6, 18, 6 with the first two marks coloured.
  const Case cases[] = {
      {Step::address, "Step 1 of 3", {18, 6, 6}, {true, false, false}},
      {Step::credentials, "Step 2 of 3", {6, 18, 6}, {true, true, false}},
      {Step::connecting, "Step 3 of 3", {6, 6, 18}, {true, true, true}},
  };
  const QColor accent = Theme::instance().accent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    flow_->setStep(c.step);
    settle();
    ASSERT_TRUE(item("stepCounterText"));
    EXPECT_EQ(item("stepCounterText")->property("text").toString(), c.text);
    for (int i = 0; i < 3; ++i) {
      // Marks are named from 1, so `i` = 0 looks for "stepMark1".
      QQuickItem* mark = item(("stepMark" + std::to_string(i + 1)).c_str());
      ASSERT_TRUE(mark);
      EXPECT_EQ(mark->width(), c.widths[i]);
      // Compares two booleans, so a mark still ahead fails the test if it already has the accent
      // colour.
      EXPECT_EQ(mark->property("color").value<QColor>() == accent, c.accent[i]);
    }
  }
}

TEST_F(OnboardingViewTest, ReturnAndEscapeActPerPage) {
  open(Step::welcome);
  key(Qt::Key_Return);
  EXPECT_EQ(flow_->step(), Step::address);
  key(Qt::Key_Escape);  // the first run has no Escape
  EXPECT_EQ(flow_->step(), Step::address);

  // Typed without a click first: the address page has to give its field the keyboard by itself.
  type("ann@gmail.com");
  key(Qt::Key_Return);
  EXPECT_EQ(flow_->step(), Step::credentials);
  EXPECT_EQ(flow_->email(), "ann@gmail.com");

  key(Qt::Key_Return);  // an empty password is refused
  EXPECT_EQ(flow_->passwordErrorText(), "Paste the app password you just created.");
  flow_->setPassword("abcd efgh ijkl mnop");
  // The failure comes out only when runAll() completes the test, so the connecting page stays up
  // long enough for Escape to cancel it.
  fakes_.failure = std::make_exception_ptr(ConnectFailure::rejected());
  key(Qt::Key_Return);
  EXPECT_EQ(flow_->step(), Step::connecting);
  key(Qt::Key_Escape);  // Cancel while the test runs
  EXPECT_EQ(flow_->step(), Step::credentials);

  key(Qt::Key_Return);
  fakes_.runAll();
  settle();
  ASSERT_TRUE(flow_->hasFailure());
  key(Qt::Key_Return);  // Edit details
  EXPECT_EQ(flow_->step(), Step::credentials);
  // One entry is the cancelled attempt and one the attempt that failed; the Return on the failure
  // page goes back to the details instead of testing a third time.
  EXPECT_EQ(fakes_.verified.size(), 2u) << "Return never starts two attempts";
}

TEST_F(OnboardingViewTest, EscapeClosesOnlyTheSheet) {
  // The model must be adding an account before the key is sent, or there would be no state for
  // Escape to end.
  model_->startAddingAccount();
  ASSERT_TRUE(model_->isAddingAccount());
  open(Step::address, true);
  flow_->setEmail("me@own.example");
  flow_->setProvider(Provider::imap);
  flow_->submitAddress();  // the lookup waits in the queue
  ASSERT_TRUE(flow_->isDiscovering());
  key(Qt::Key_Escape);
  EXPECT_FALSE(model_->isAddingAccount());
  EXPECT_FALSE(flow_->isDiscovering());
  // Closing the sheet also asks the pending lookup to stop through its token, besides clearing the
  // flow's discovering state.
  EXPECT_TRUE(fakes_.lookupStops.back().stop_requested());
}

TEST_F(OnboardingViewTest, TilesFollowTheAddressUntilOneIsClicked) {
  open(Step::address);
  EXPECT_TRUE(item("tile-gmail")->property("isSelected").toBool()) << "Gmail before anything is typed";
  type("ann@icloud.com");
  settle();
  EXPECT_TRUE(item("tile-icloud")->property("isSelected").toBool());
  type(".example");
  settle();
  EXPECT_TRUE(item("tile-imap")->property("isSelected").toBool());
  click(item("tile-yahoo"));
  EXPECT_TRUE(flow_->providerWasChosen());
  // Once a tile has been clicked, a further key press must leave that choice alone.
  QTest::keyClick(&window_, Qt::Key_Backspace);
  settle();
  EXPECT_TRUE(item("tile-yahoo")->property("isSelected").toBool());
  EXPECT_EQ(item("tile-imap")->property("name").toString(), "Other IMAP");
}

TEST_F(OnboardingViewTest, ContinueWaitsForTheLookup) {
  open(Step::address);
  flow_->setEmail("me@own.example");
  flow_->emailChanged();
  // click() settles for 400 ms and the lookup is still pending afterwards: the page waits for the
  // answer, not for a time to pass.
  click(item("continueButton"));
  ASSERT_TRUE(flow_->isDiscovering());
  EXPECT_FALSE(item("continueButton")->isEnabled());
  EXPECT_EQ(item("continueButton")->property("text").toString(), "Looking up settings…");
  fakes_.runAll();
  settle();
  EXPECT_EQ(flow_->step(), Step::credentials);
}

TEST_F(OnboardingViewTest, CredentialsBranchesFollowTheProvider) {
  open(Step::address);
  credentialsFor("me@own.example");
  ASSERT_TRUE(item("serverFields")) << "servers open for IMAP";
  EXPECT_TRUE(item("backButton"));

  // credentialsFor() submits an address, so the flow is taken back to the address step before each
  // new one.
  flow_->goBack(Step::address);
  settle();
  credentialsFor("ann@gmail.com");
  EXPECT_FALSE(item("serverFields")) << "closed for Gmail";
  // Gmail's servers are already filled in but folded away, so the host field can be found only
  // after the toggle opens them.
  click(item("serverSettingsToggle"));
  ASSERT_TRUE(item("imapHostField"));
  EXPECT_EQ(item("imapHostField")->property("text").toString(), "imap.gmail.com");
  EXPECT_EQ(item("passwordPlaceholder")->property("text").toString(), "xxxx xxxx xxxx xxxx");

  flow_->goBack(Step::address);
  settle();
  credentialsFor("ann@outlook.com");
  EXPECT_TRUE(item("microsoftBranch"));
  EXPECT_FALSE(item("backButton")) << "the Microsoft branch has no Back";
  EXPECT_FALSE(item("mailboxElsewhere"));
  click(item("signInWithMicrosoft"));
  ASSERT_EQ(fakes_.signIns.size(), 1u);
  EXPECT_FALSE(item("signInWithMicrosoft")->isEnabled()) << "disabled while the window is open";
  // With a sign-in already open, Return must not start a second one, so the count stays at 1.
  key(Qt::Key_Return);
  EXPECT_EQ(fakes_.signIns.size(), 1u);

  MicrosoftOAuth::Tokens tokens;
  tokens.email = "ann@gmail.com";
  tokens.isPersonal = true;
  fakes_.deliverSignIn(tokens);
  fakes_.runAll();
  settle();
  ASSERT_TRUE(item("mailboxElsewhere"));
  click(item("useMailboxElsewhere"));
  EXPECT_EQ(flow_->provider(), Provider::gmail);
  EXPECT_TRUE(item("passwordBranch")) << "the same page turns into Gmail's password form";
}

TEST_F(OnboardingViewTest, StageRowsAndTryAgain) {
  open(Step::address);
  credentialsFor("ann@outlook.com");
  flow_->setProvider(Provider::outlook);
  fakes_.failure = std::make_exception_ptr(ConnectFailure::rejected());
  flow_->signInWithMicrosoft(fakes_.addAccount());
  MicrosoftOAuth::Tokens tokens;
  tokens.email = "ann@outlook.com";
  tokens.isPersonal = true;
  fakes_.deliverSignIn(tokens);
  settle();
  EXPECT_EQ(flow_->step(), Step::connecting);
  // The enum is read through the item's property as an int, so the expected values are cast to
  // match.
  auto state = [&](int row) { return item(("stageRow" + std::to_string(row)).c_str())->property("stageState").toInt(); };
  // The sign-in has been delivered but the queue has not run, so the first row is still at work.
  EXPECT_EQ(state(0), int(SetupFlow::StageState::active));
  EXPECT_EQ(state(1), int(SetupFlow::StageState::waiting));
  EXPECT_TRUE(item("cancelButton"));
  fakes_.runAll();
  settle();
  // The rejection falls on row 1: row 0 has passed by then, and row 2 is never begun.
  EXPECT_EQ(state(0), int(SetupFlow::StageState::done));
  EXPECT_EQ(state(1), int(SetupFlow::StageState::failed));
  EXPECT_EQ(state(2), int(SetupFlow::StageState::waiting));
  ASSERT_TRUE(item("failureBox"));
  EXPECT_EQ(item("failureTitle")->property("text").toString(), "Microsoft didn't open this mailbox");
  click(item("tryAgain"));
  // The first sign-in is the direct call above and the second comes from the button, so the retry
  // does not reuse the tokens already delivered.
  EXPECT_EQ(fakes_.signIns.size(), 2u) << "Try again signs in to Microsoft again";
}

TEST_F(OnboardingViewTest, DonePageEndsOrStartsOver) {
  open(Step::done);
  EXPECT_EQ(model_->phase(), AppModel::Phase::main) << "the demo starts in the main phase";
  // The blanks around the address must not show: the lead text starts with the trimmed address.
  flow_->setEmail(" ann@gmail.com ");
  settle();
  EXPECT_TRUE(item("doneLead")->property("text").toString().startsWith("ann@gmail.com is syncing."));
  click(item("addAnotherAccount"));
  EXPECT_EQ(flow_->step(), Step::address);
  EXPECT_TRUE(flow_->email().isEmpty());

  // Gives "Open inbox" an account being added to finish; the step is set back to done because the
  // previous button left the flow at the address page.
  model_->startAddingAccount();
  flow_->setStep(Step::done);
  settle();
  click(item("openInbox"));
  EXPECT_FALSE(model_->isAddingAccount());
}

// A Tab pressed while one page fades into the next lands in the new page:
// the leaving page's buttons take no keyboard, which would be lost with
// them a moment later.
TEST_F(OnboardingViewTest, TabDuringATransitionLandsInTheNewPage) {
  open(Step::connecting);
  ASSERT_TRUE(item("cancelButton"));
  flow_->setStep(Step::done);
  // Sent with no settle() after the step change, while the leaving page is still there to take the
  // key wrongly.
  QTest::keyClick(&window_, Qt::Key_Tab);
  settle();
  QQuickItem* frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
  ASSERT_TRUE(frame && page() && page()->objectName() == QLatin1String("doneStep"));
  QQuickItem* focused = window_.activeFocusItem();
  ASSERT_TRUE(focused);
  EXPECT_TRUE(frame->isAncestorOf(focused)) << "the keyboard is on " << qPrintable(focused->objectName());
}

TEST_F(OnboardingViewTest, ReducedMotionOnlyFades) {
  settle();  // the desktop's own answer on motion has arrived
  // Set before open(), so that the first page already appears with motion reduced.
  Motion::instance().setReduced(true);
  open(Step::welcome);
  QQuickItem* frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
  ASSERT_TRUE(frame);
  ASSERT_TRUE(Motion::instance().reduced());
  EXPECT_EQ(frame->property("shift").toReal(), 0);
  EXPECT_EQ(item("welcomeMark")->scale(), 1);
  Motion::instance().setReduced(false);
  flow_->setStep(Step::address);
  // The new step has its own frame, so it is fetched again. Nothing settles in between: the frame
  // is read at its starting offset of 6, before the transition moves it.
  frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
  EXPECT_EQ(frame->property("shift").toReal(), 6);
}

// Every visible item of the page on screen lies inside the page's column:
// long, right-to-left and emoji texts wrap or elide instead of pushing the
// layout wider.
TEST_F(OnboardingViewTest, HostileTextsStayInsideTheColumn) {
  // 480 letters and the 12 characters of ".example.com" make a host of 492 characters with no
  // space to wrap at.
  const std::string longHost = std::string(480, 'h') + ".example.com";
  // Hebrew letters followed by Arabic ones, with no space between them.
  const std::string rtl = "\u05E9\u05E8\u05EA\u05D3\u05D5\u05D0\u05E8\u0645\u062E\u062F\u0645\u0627\u0644\u0628\u0631\u064A\u062F";
  // Zero-width joiners tie the first three code points into one picture; two separate ones follow.
  const std::string emoji = "\U0001F469\u200D\U0001F469\u200D\U0001F467\U0001F680\U0001F4EC";
  std::string note;
  while (note.size() < 3000) note += rtl + " " + emoji + " a long note from the provider about app passwords ";
  // `found` is what the fake lookup answers for `address`.
  struct Case {
    const char* name;
    std::string address;
    ServerDiscovery::Settings found;
  };
  ServerDiscovery::Settings noted;
  noted.serviceName = rtl + emoji + std::string(200, 'n');
  noted.imapHost = longHost;
  noted.smtpHost = longHost;
  noted.note = note;
  noted.passwordURL = "https://" + longHost + "/app-passwords";
  noted.source = ServerDiscovery::Settings::Source::autoconfig;
  const Case cases[] = {
      {"500-character address", std::string(488, 'a') + "@example.com", noted},
      {"right-to-left address", rtl + "@example.com", noted},
      {"emoji address", emoji + "@example.com", noted},
  };
  // Some boxes stand a few points outside the column by design (the focus
  // ring, the disclosure's ghost button), and the strip behind actions held
  // at the window's bottom spans the window; a text that breaks the layout
  // pushes hundreds.
  auto outside = [&](QQuickItem* frame) {
    // The column is widened by 8 on each side, so a frame 460 wide allows boxes across 476. Only
    // left and right are compared below, since a page may be taller than the window and scroll.
    const QRectF column = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height())).adjusted(-8, -8, 8, 8);
    // A std::function, because the lambda has to call itself. It returns the name and class of the
    // first item found outside, or an empty string, so a failed check prints the culprit.
    std::function<std::string(QQuickItem*)> walk = [&](QQuickItem* item) -> std::string {
      for (QQuickItem* child : item->childItems()) {
        // Skipping an item skips everything inside it too.
        if (!child->isVisible() || child->width() <= 0 || child->objectName() == "pinnedStrip") continue;
        const QRectF box = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
        if (box.left() < column.left() || box.right() > column.right())
          return child->objectName().toStdString() + " (" + child->metaObject()->className() + ")";
        if (child->clip()) continue;  // what it holds is cut at its edges
        if (auto found = walk(child); !found.empty()) return found;
      }
      return {};
    };
    return walk(frame);
  };
  open(Step::address);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case ended on the connecting page.
    flow_->setStep(Step::address);
    // Answers are looked up by the whole address, and this one must be in place before
    // credentialsFor() runs the queue.
    fakes_.found[c.address] = c.found;
    flow_->setEmail(QString::fromStdString(c.address));
    settle();
    QQuickItem* frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(outside(frame), "") << "on the address page";
    credentialsFor(QString::fromStdString(c.address));
    click(item("serverSettingsToggle"));
    frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
    // The frame keeps its width whatever it holds; a layout stretched by its texts would show here
    // first.
    EXPECT_EQ(frame->width(), 460);
    EXPECT_EQ(outside(frame), "") << "on the credentials page";
    flow_->setStep(Step::connecting);
    settle();
    frame = qvariant_cast<QQuickItem*>(view_->property("currentFrame"));
    EXPECT_EQ(outside(frame), "") << "on the connecting page";
  }
}

// Return pressed again and again while the page changes starts one lookup
// (Return, like Continue, waits for it) and one connection test.
TEST_F(OnboardingViewTest, KeysPressedDuringATransitionStartOneAttempt) {
  open(Step::address);
  type("me@own.example");
  // keyClick() is called directly because key() would settle after each press, and the transition
  // would be over before the second one.
  for (int i = 0; i < 6; ++i) QTest::keyClick(&window_, Qt::Key_Return);
  fakes_.runAll();
  settle();
  EXPECT_EQ(fakes_.lookedUp.size(), 1u);
  ASSERT_EQ(flow_->step(), Step::credentials);
  flow_->setPassword("secret");
  fakes_.failure = std::make_exception_ptr(ConnectFailure::rejected());  // nothing reaches the model
  for (int i = 0; i < 6; ++i) QTest::keyClick(&window_, Qt::Key_Return);
  fakes_.runAll();
  settle();
  // Six presses, one test: the later ones arrive when the flow is already connecting or changing
  // page.
  EXPECT_EQ(fakes_.verified.size(), 1u);
}

// On a small screen (1024 by 600) every page opens with its counter and
// title whole, and its primary actions whole in the window: where the page
// is taller than the window they wait at its bottom edge until the page
// scrolls them into their place; a page that fits sits in the middle with
// its actions where they are.
TEST_F(OnboardingViewTest, ThePrimaryActionsShowOnASmallScreen) {
  struct Case {
    Step step;
    const char* address;  // for the credentials page
    std::vector<const char*> actions;
  };
  const Case cases[] = {
      {Step::welcome, nullptr, {"addFirstAccount"}},
      {Step::address, nullptr, {"continueButton", "backButton"}},
      {Step::credentials, "ana@own.example", {"connectAccount", "backButton"}},
      {Step::credentials, "ana@gmail.com", {"connectAccount", "backButton"}},
      {Step::credentials, "ana@outlook.com", {"signInWithMicrosoft"}},
      {Step::done, nullptr, {"openInbox", "addAnotherAccount"}},
  };
  window_.resize(1024, 600);
  const QRectF shown(0, 0, 1024, 600);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address ? c.address : "") + " step " + std::to_string(int(c.step)));
    view_.reset();  // before the flow it shows
    if (c.address) {
      open(Step::address);
      // open() sizes the view to 900 by 900, so it is made small again before the credentials page
      // is laid out.
      view_->setSize(shown.size());
      credentialsFor(QString::fromLatin1(c.address));
    } else {
      open(c.step);
      view_->setSize(shown.size());
      settle();
    }
    for (const char* name : c.actions) {
      QQuickItem* button = item(name);
      ASSERT_TRUE(button) << name;
      const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
      EXPECT_TRUE(shown.contains(box)) << name << " at " << box.y() << " to " << box.bottom();
    }
    // A page without a counter has nothing to check here.
    if (QQuickItem* counter = item("stepCounter")) {
      EXPECT_GE(counter->mapToScene(QPointF(0, 0)).y(), 0) << "the counter is cut";
    }
    QQuickItem* scroller = itemIn(view_.get(), "onboardingScroller");
    ASSERT_TRUE(scroller);
    const qreal contentHeight = scroller->property("contentHeight").toReal();
    // A page that fits has its actions in their own place already, so the scrolling checks below
    // do not apply.
    if (contentHeight <= shown.height()) continue;
    // The keyboard reaching the last field under the held actions brings
    // it clear of them.
    if (QQuickItem* last = item("smtpPortField")) {
      // `false` asks for the item before the field in the Tab order. Focus is forced there so that
      // a real Tab press brings the keyboard to the field, as it would for a user.
      last->nextItemInFocusChain(false)->forceActiveFocus(Qt::TabFocusReason);
      key(Qt::Key_Tab);
      ASSERT_EQ(window_.activeFocusItem(), last);
      QQuickItem* strip = item("pinnedStrip");
      // With no strip on screen the limit is the window's bottom edge, 600.
      const qreal stripTop = strip ? strip->mapToScene(QPointF(0, 0)).y() : shown.bottom();
      EXPECT_LE(last->mapToScene(QPointF(0, last->height())).y(), stripTop) << "the field lies under the actions";
    }
    // Scrolled to its end, the page has its actions in their own place.
    scroller->setProperty("contentY", contentHeight + scroller->property("bottomMargin").toReal() - scroller->height());
    settle();
    QQuickItem* pinned = item("pinnedActions");
    ASSERT_TRUE(pinned);
    // A shift of 0 means the actions are no longer lifted to the window's edge, and with that the
    // strip behind them must be hidden.
    EXPECT_EQ(pinned->property("shift").toReal(), 0);
    EXPECT_FALSE(itemIn(pinned, "pinnedStrip"));
  }
}

TEST_F(OnboardingViewTest, TheSheetIsAtLeast600By680) {
  QQmlComponent component(&engine_);
  component.setData("import QtQuick\nimport Quillmere\nAddAccountSheet {}\n", QUrl(QStringLiteral("qrc:/test/Sheet.qml")));
  // The root object is a window and not an item, so it is held as a QObject and needs no parent in
  // `window_`. It gets only the model and no flow.
  std::unique_ptr<QObject> sheet(component.createWithInitialProperties(
      {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}}));
  ASSERT_TRUE(sheet) << qPrintable(component.errorString());
  auto* window = qobject_cast<QWindow*>(sheet.get());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->minimumSize(), QSize(600, 680));
  // The sheet starts hidden and follows the model: it shows when adding an account begins and
  // hides when that ends, with no call on the window itself.
  EXPECT_FALSE(window->isVisible());
  model_->startAddingAccount();
  EXPECT_TRUE(waitUntil([&] { return window->isVisible(); }));
  model_->finishAddingAccount();
  EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
}

}  // namespace
}  // namespace quillmere
