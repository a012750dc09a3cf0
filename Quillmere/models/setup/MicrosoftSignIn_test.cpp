/*
 * Tests the sign-in without a browser, a network or threads: the environment is made of lambdas
 * that record their arguments in the fixture. A test starts a sign-in, ends the fake window by
 * calling the stored completion, and calls runAll() to play the event loop. Until runAll() runs,
 * posted work stays in the queue, which lets the tests show that callers are never told from
 * inside a call. The window's state lives in the fixture rather than in the window, so it can be
 * read after the window is destroyed.
 */
#include "models/setup/MicrosoftSignIn.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <deque>

#include "model/Error.h"

namespace quillmere {
namespace {

using Failure = MicrosoftOAuth::Failure;

// The window as the test drives it: it records what it was opened with and
// ends when the test says so.
struct FakeWindowState {
  QUrl url;
  QString scheme;
  // Kept outside the window so that a test can still fire it after the window was cancelled or
  // destroyed.
  SignInWebWindow::Completion completion;
  // What start() returns; false plays a window that exists but cannot be shown.
  bool starts = true;
  int started = 0;
  int cancelled = 0;
  bool destroyed = false;
};

class FakeWindow : public SignInWebWindow {
 public:
  explicit FakeWindow(FakeWindowState& state) : state_(state) {}
  ~FakeWindow() override { state_.destroyed = true; }
  bool start() override {
    ++state_.started;
    return state_.starts;
  }
  // Only counts. Destruction is recorded separately, so a test can tell a closed window from one
  // that was also released.
  void cancel() override { ++state_.cancelled; }

 private:
  FakeWindowState& state_;
};

// One call of the caller's callback, with both arguments kept so that a test can check which of
// them was set.
struct Outcome {
  std::optional<MicrosoftOAuth::Tokens> tokens;
  std::exception_ptr error;
};

class MicrosoftSignInTest : public ::testing::Test {
 protected:
  // Can be called repeatedly: each sign-in built from it records into the same fixture members.
  MicrosoftSignIn::Environment environment() {
    MicrosoftSignIn::Environment environment;
    environment.request = [this](const std::optional<std::string>& hint) {
      hints.push_back(hint);
      // The hint is recorded before the failure is thrown, so it is kept for failing requests too.
      if (requestFailure) std::rethrow_exception(requestFailure);
      return MicrosoftOAuth::Request{"https://login.example/authorize?state=S1", "verifier", "S1"};
    };
    environment.exchange = [this](const MicrosoftOAuth::Request& request, const std::string& callback,
                                  std::stop_token) {
      exchanged.push_back(callback);
      // The request handed to the exchange must be the very one the window was opened for.
      EXPECT_EQ(request.state, "S1");
      MicrosoftOAuth::Tokens tokens;
      tokens.accessToken = "access";
      tokens.refreshToken = "refresh";
      return tokens;
    };
    // Runs the exchange on the spot, inside the task that called finish(). Only the final report
    // is still queued.
    environment.background = [](std::function<void()> work) { work(); };
    environment.post = [this](std::function<void()> task) { queue.push_back(std::move(task)); };
    environment.openWindow = [this](const QUrl& url, const QString& scheme, SignInWebWindow::Completion completion)
        -> std::unique_ptr<SignInWebWindow> {
      if (!windowsOpen) return nullptr;
      window.url = url;
      window.scheme = scheme;
      window.completion = std::move(completion);
      return std::make_unique<FakeWindow>(window);
    };
    return environment;
  }

  void start(std::stop_token stop = {}) {
    signIn->signIn("ann@outlook.com", stop, [this](std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error) {
      outcomes.push_back({std::move(tokens), error});
    });
  }
  void runAll() {
    // Tasks may queue more tasks: the window's completion queues one, which runs the exchange and
    // queues the report to the caller. The loop therefore goes on until nothing is left.
    while (!queue.empty()) {
      auto task = std::move(queue.front());
      queue.pop_front();
      task();
    }
  }
  // The one outcome's failure kind, or none for tokens.
  std::optional<Failure::Kind> failureKind() const {
    // Checks on the side that the caller was told exactly once. It is not a fatal assertion,
    // because those need a function returning void.
    EXPECT_EQ(outcomes.size(), 1u);
    if (outcomes.empty() || !outcomes[0].error) return std::nullopt;
    try {
      std::rethrow_exception(outcomes[0].error);
    } catch (const Failure& failure) {
      return failure.kind();
    } catch (...) {
      ADD_FAILURE() << "not a sign-in failure";
    }
    return std::nullopt;
  }
  std::string failureText() const {
    try {
      // With no outcome at(0) throws, the second handler swallows it, and the text comes back
      // empty.
      std::rethrow_exception(outcomes.at(0).error);
    } catch (const Failure& failure) {
      return failure.what();
    } catch (...) {
    }
    return {};
  }

  std::vector<std::optional<std::string>> hints;
  std::vector<std::string> exchanged;
  std::exception_ptr requestFailure;
  bool windowsOpen = true;
  FakeWindowState window;
  std::deque<std::function<void()>> queue;
  std::vector<Outcome> outcomes;
  // Declared last so that it is destroyed first: its destructor cancels and releases the window,
  // which writes to the state above.
  std::unique_ptr<MicrosoftSignIn> signIn = std::make_unique<MicrosoftSignIn>(environment());
};

TEST_F(MicrosoftSignInTest, OpensTheRequestsPageAndExchangesTheCallback) {
  start();
  EXPECT_EQ(hints, std::vector<std::optional<std::string>>{"ann@outlook.com"});
  EXPECT_EQ(window.url, QUrl("https://login.example/authorize?state=S1"));
  EXPECT_EQ(window.scheme, QString::fromLatin1(MicrosoftOAuth::kCallbackScheme));
  EXPECT_EQ(window.started, 1);
  // The sign-in counts as waiting from signIn() until the first ending has been processed.
  EXPECT_TRUE(signIn->isWaiting());

  window.completion({QUrl("msauth.org.quillmere.quillmere://auth?code=C&state=S1"), false, std::nullopt});
  EXPECT_TRUE(outcomes.empty()) << "the completion reaches the sign-in through the event loop";
  runAll();
  ASSERT_EQ(outcomes.size(), 1u);
  ASSERT_TRUE(outcomes[0].tokens);
  EXPECT_EQ(outcomes[0].tokens->accessToken, "access");
  EXPECT_EQ(exchanged, std::vector<std::string>{"msauth.org.quillmere.quillmere://auth?code=C&state=S1"});
  // The window is released before the exchange starts, not when the sign-in object goes away.
  EXPECT_TRUE(window.destroyed);
  EXPECT_FALSE(signIn->isWaiting());
}

TEST_F(MicrosoftSignInTest, WindowEndingsBecomeFailures) {
  struct Case {
    const char* name;
    SignInWebWindow::Outcome outcome;
    Failure::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"closed by the user", {std::nullopt, true, std::nullopt}, Failure::Kind::cancelled, "Sign-in was cancelled."},
      {"other error", {std::nullopt, false, QString("The page failed.")}, Failure::Kind::refused, "The page failed."},
      {"nothing at all", {std::nullopt, false, std::nullopt}, Failure::Kind::refused, "Sign-in didn't finish."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new sign-in object, as one object serves one sign-in, and an empty list,
    // as failureKind() expects a single outcome.
    outcomes.clear();
    signIn = std::make_unique<MicrosoftSignIn>(environment());
    start();
    window.completion(c.outcome);
    runAll();
    EXPECT_EQ(failureKind(), c.kind);
    EXPECT_EQ(failureText(), c.text);
    EXPECT_TRUE(exchanged.empty());
  }
}

TEST_F(MicrosoftSignInTest, CancelResumesOnceAndIgnoresTheClosingWindow) {
  signIn->cancel();  // idle: nothing to tell anybody
  runAll();
  EXPECT_TRUE(outcomes.empty());

  start();
  signIn->cancel();
  // The window is told to close once and then released; the outcome comes from cancel() itself,
  // with no completion from the window.
  EXPECT_EQ(window.cancelled, 1);
  EXPECT_TRUE(window.destroyed);
  runAll();
  EXPECT_EQ(failureKind(), Failure::Kind::cancelled);

  // What the closing window reports afterwards changes nothing.
  window.completion({QUrl("msauth.org.quillmere.quillmere://auth?code=C&state=S1"), false, std::nullopt});
  // Neither a late callback nor a late user cancel may add an outcome, and the same goes for the
  // second cancel() that follows.
  window.completion({std::nullopt, true, std::nullopt});
  signIn->cancel();
  runAll();
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(exchanged.empty());
}

TEST_F(MicrosoftSignInTest, AWindowThatCannotOpenRefuses) {
  // The first pass has a window whose start() returns false, the second a factory that returns
  // null. Callers must not be able to tell the two apart.
  for (bool factoryGivesNone : {false, true}) {
    SCOPED_TRACE(factoryGivesNone);
    outcomes.clear();
    windowsOpen = !factoryGivesNone;
    window.starts = false;
    signIn = std::make_unique<MicrosoftSignIn>(environment());
    start();
    runAll();
    EXPECT_EQ(failureKind(), Failure::Kind::refused);
    EXPECT_EQ(failureText(), MicrosoftSignIn::kCouldNotOpenMessage);
  }
}

TEST_F(MicrosoftSignInTest, ARequestThatCannotBeBuiltOpensNoWindow) {
  requestFailure = std::make_exception_ptr(Failure::refused(MicrosoftOAuth::kNotSetUpMessage));
  start();
  runAll();
  EXPECT_EQ(failureKind(), Failure::Kind::refused);
  EXPECT_EQ(failureText(), MicrosoftOAuth::kNotSetUpMessage);
  // The request is built before the window, so its failure ends the sign-in with nothing on
  // screen.
  EXPECT_EQ(window.started, 0);
}

TEST_F(MicrosoftSignInTest, ACallbackAfterTheCallerCancelledIsNeverExchanged) {
  std::stop_source caller;
  start(caller.get_token());
  // The stop comes while the window is still open. The callback that follows is a good one, yet it
  // must end in CancelledError rather than in the failure used when the user cancels.
  caller.request_stop();
  window.completion({QUrl("msauth.org.quillmere.quillmere://auth?code=C&state=S1"), false, std::nullopt});
  runAll();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].tokens);
  EXPECT_THROW(std::rethrow_exception(outcomes[0].error), CancelledError);
  EXPECT_TRUE(exchanged.empty());
}

TEST_F(MicrosoftSignInTest, ACompletionAfterTheObjectIsGoneDoesNothing) {
  start();
  auto completion = window.completion;
  signIn.reset();
  EXPECT_EQ(window.cancelled, 1) << "dropping the sign-in closes its window";
  // The completion still posts its task, since it shares ownership of the environment; the task
  // then finds the guarded pointer null and ends.
  completion({QUrl("msauth.org.quillmere.quillmere://auth?code=C&state=S1"), false, std::nullopt});
  runAll();
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(exchanged.empty());
}

TEST(MicrosoftSignInAccount, FollowsTheTokensAndWhatWasTyped) {
  struct Case {
    bool personal;
    std::optional<std::string> tokenName;
    std::string displayName;
    std::string label;
    std::string expectedName;
    std::string expectedDisplayName;
    std::string smtpHost;
  };
  // The third row shows that a typed display name wins over the one in the tokens. The last row
  // shows that blanks are kept: " Work " and " Ann " come through unchanged.
  const Case cases[] = {
      {true, std::nullopt, "", "", "Outlook", "", "smtp-mail.outlook.com"},
      {true, "Ann Token", "", "Home", "Home", "Ann Token", "smtp-mail.outlook.com"},
      {false, "Ann Token", "Ann Typed", "", "Outlook", "Ann Typed", "smtp.office365.com"},
      {false, std::nullopt, " Ann ", " Work ", " Work ", " Ann ", "smtp.office365.com"},
  };
  // A random UUID in capitals: the third group starts with the version digit 4 and the fourth with
  // 8, 9, A or B.
  const QRegularExpression upperUUID("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  for (const auto& c : cases) {
    MicrosoftOAuth::Tokens tokens;
    tokens.isPersonal = c.personal;
    tokens.name = c.tokenName;
    const Account account = MicrosoftSignIn::account(tokens, "ann@contoso.com", c.displayName, c.label);
    EXPECT_TRUE(upperUUID.match(QString::fromStdString(account.id)).hasMatch()) << account.id;
    EXPECT_EQ(account.name, c.expectedName);
    EXPECT_EQ(account.displayName, c.expectedDisplayName);
    EXPECT_EQ(account.address, "ann@contoso.com");
    EXPECT_EQ(account.username, "ann@contoso.com");
    EXPECT_EQ(account.provider, Provider::outlook);
    EXPECT_EQ(account.authKind, AuthKind::microsoftOAuth);
    EXPECT_EQ(account.colorIndex, 0);
    EXPECT_EQ(account.imapServer(), (ServerAddress{"outlook.office365.com", 993, ConnectionSecurity::tls}));
    EXPECT_EQ(account.smtpServer(), (ServerAddress{c.smtpHost, 587, ConnectionSecurity::startTLS}));
    EXPECT_TRUE(account.signature.empty());
    EXPECT_TRUE(account.aliases.empty());
  }
  // Equal arguments still give different ids, so two accounts made alike never share one.
  EXPECT_NE(MicrosoftSignIn::account({}, "a@b.c", "", "").id, MicrosoftSignIn::account({}, "a@b.c", "", "").id);
}

}  // namespace
}  // namespace quillmere
