// The Microsoft sign-in window on the real web engine, offscreen, against an
// HTTPS server on loopback that plays Microsoft's authorize and token
// endpoints. The engine trusts the test CA through the NSS database the test
// main puts into its temporary HOME.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QtQml/QQmlExtensionPlugin>

#include <filesystem>
#include <thread>

#include "model/Error.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/QtWait.h"
#include "views/InstallViews.h"
#include "views/web/MicrosoftSignInWeb.h"

// A statically linked QML plugin registers itself only where it is imported by name; without this
// the engine wouldn't find the module's types.
Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace quillmere {
namespace {

using testing::HttpsServer;
using testing::RecordedRequest;
using testing::TestCA;
using testing::waitUntil;
using Failure = MicrosoftOAuth::Failure;
using namespace std::chrono_literals;

// Matched as a prefix, since a query follows it, while the token path must equal the whole target:
// that request carries its fields in the body.
constexpr char kAuthorizePath[] = "/common/oauth2/v2.0/authorize";
constexpr char kTokenPath[] = "/common/oauth2/v2.0/token";

std::string queryValue(const std::string& target, const char* name) {
  const auto question = target.find('?');
  if (question == std::string::npos) return {};
  return QUrlQuery(QString::fromStdString(target.substr(question + 1)))
      .queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded)
      .toStdString();
}

// Finds the window by its title, so the title here has to follow the window's own. A hidden window
// doesn't count, which lets the tests take nullptr as "closed" even before the object is deleted.
QQuickWindow* signInWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->title() == u"Sign in with Microsoft") return qobject_cast<QQuickWindow*>(window);
  }
  return nullptr;
}

// What the completion delivered. `done` tells a sign-in that hasn't ended from one that has, as
// tokens and error are both empty until then.
struct Outcome {
  bool done = false;
  std::optional<MicrosoftOAuth::Tokens> tokens;
  std::exception_ptr error;
};

class MicrosoftSignInWebTest : public ::testing::Test {
 protected:
  // Runs once, ahead of the first test, so the test CA is in place before any page is loaded.
  static void SetUpTestSuite() { TestCA::shared().trust(); }

  void SetUp() override {
    installViews(engine_);
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    useServer(TestCA::shared().localhost());
  }
  void TearDown() override {
    // The sign-in goes first, while the engine and the server still exist; the wait then keeps its
    // window from being found by the next test.
    signIn_.reset();
    waitUntil([] { return signInWindow() == nullptr; }, 5s);
  }

  // Replaces the server and points the configuration at its new port, such as "localhost:40001".
  // Requests recorded by the earlier server are gone with it. Call it before start(), whose
  // sign-in asks for the configuration.
  void useServer(const TestCA::ServerCertificate& certificate) {
    server_ = std::make_unique<HttpsServer>(certificate.certificateFile, certificate.keyFile);
    server_->setHandler([this](const RecordedRequest& request) { return handle(request); });
    configuration_.clientID = "test-client";
    configuration_.host = "localhost:" + std::to_string(server_->port());
  }

  // The authorize page redirects to `callback(state)` unless it is empty,
  // which shows a page that stays; the token endpoint answers with tokens.
  HttpsServer::Reply handle(const RecordedRequest& request) {
    HttpsServer::Reply reply;
    if (request.target.starts_with(kAuthorizePath)) {
      const std::string state = queryValue(request.target, "state");
      // Every authorize answer sets this cookie, so a profile shared between two sign-ins would
      // send it back with the second one's request.
      reply.headers = {{"Set-Cookie", "signin=kept; Path=/; Secure"}};
      if (callback) {
        reply.status = 302;
        reply.headers.push_back({"Location", callback(state)});
      } else {
        reply.headers.push_back({"Content-Type", "text/html"});
        reply.body = "<html><body><h1>Sign in</h1></body></html>";
      }
    } else if (request.target == kTokenPath) {
      reply.headers = {{"Content-Type", "application/json"}};
      reply.body = R"({"access_token":"access-1","refresh_token":"refresh-1","expires_in":3600})";
    } else {
      reply.status = 404;
    }
    return reply;
  }

  // Starts a sign-in with the standard environment, except that the request and the exchange use
  // the test server and the window is opened directly, without WebEngineModule. The result is the
  // fixture's own outcome_: it fills in later, while events are processed, and the next start()
  // clears it.
  Outcome& start() {
    MicrosoftSignIn::Environment environment = MicrosoftSignIn::Environment::standard();
    environment.request = [this](const std::optional<std::string>& hint) {
      auto request = MicrosoftOAuth::request(hint, configuration_);
      // Kept to compare with the verifier that the token request sends.
      verifier_ = request.verifier;
      return request;
    };
    environment.exchange = [this](const MicrosoftOAuth::Request& request, const std::string& url, std::stop_token stop) {
      return MicrosoftOAuth::finish(request, url, configuration_, std::move(stop));
    };
    environment.openWindow = [this](const QUrl& url, const QString& scheme, SignInWebWindow::Completion completion) {
      return MicrosoftSignInWeb::open(&engine_, url, scheme, std::move(completion));
    };
    signIn_ = std::make_unique<MicrosoftSignIn>(environment);
    // Cleared after the previous sign-in is destroyed and before the new one begins, so nothing
    // the old one reports on its way out can pass for the new result.
    outcome_ = Outcome();
    signIn_->signIn("ann@outlook.com", {}, [this](std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error) {
      outcome_ = {true, std::move(tokens), error};
    });
    return outcome_;
  }
  Outcome& run() {
    start();
    // EXPECT, because ASSERT can't be used in a function that returns a value. After a timeout the
    // caller gets an outcome with neither tokens nor error.
    EXPECT_TRUE(waitUntil([this] { return outcome_.done; }, 30s)) << "the sign-in never ended";
    return outcome_;
  }
  std::vector<RecordedRequest> requestsTo(const char* path) const {
    std::vector<RecordedRequest> found;
    for (auto& request : server_->requests())
      if (request.target.starts_with(path)) found.push_back(request);
    return found;
  }
  // Waits until the page has had its say, then closes the window as a user would.
  void closeWindowAfterLoad(size_t authorizeRequests = 1) {
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(waitUntil([&] { return signInWindow() && requestsTo(kAuthorizePath).size() >= authorizeRequests; }, 30s));
    // Gives the engine time to act on the answer, so that a redirect caught by mistake would end
    // the sign-in before the window is closed.
    testing::processEventsFor(500ms);
    signInWindow()->close();
    ASSERT_TRUE(waitUntil([this] { return outcome_.done; }, 10s));
  }

  // Makes the redirect target from the state of the authorize request, so a test can echo the
  // state or forge it. Set it before start().
  std::function<std::string(const std::string& state)> callback;
  // Declared before signIn_, and so destroyed after it: the sign-in's window is made in this
  // engine.
  QQmlEngine engine_;
  std::unique_ptr<HttpsServer> server_;
  MicrosoftOAuth::Configuration configuration_;
  std::string verifier_;
  std::unique_ptr<MicrosoftSignIn> signIn_;
  Outcome outcome_;
};

// Rethrowing is the way to reach the exception's type. The pointer must not be null, and an
// exception other than Failure passes through to the test.
Failure::Kind kindOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Failure& failure) {
    return failure.kind();
  }
}

TEST_F(MicrosoftSignInWebTest, TheRedirectIsCaughtAndItsCodeExchanged) {
  // The scheme has a capital Q here, while the engine knows it in lower case.
  callback = [](const std::string& state) { return "msauth.org.quillmere.Quillmere://auth?code=the-code&state=" + state; };
  Outcome& outcome = run();
  ASSERT_FALSE(outcome.error) << (outcome.error ? kindOf(outcome.error) == Failure::Kind::refused : false);
  ASSERT_TRUE(outcome.tokens);
  EXPECT_EQ(outcome.tokens->accessToken, "access-1");
  EXPECT_EQ(outcome.tokens->refreshToken, "refresh-1");

  auto authorize = requestsTo(kAuthorizePath);
  ASSERT_EQ(authorize.size(), 1u);
  EXPECT_EQ(queryValue(authorize[0].target, "login_hint"), "ann@outlook.com");
  auto token = requestsTo(kTokenPath);
  ASSERT_EQ(token.size(), 1u);
  const QUrlQuery form(QString::fromStdString(token[0].body));
  EXPECT_EQ(form.queryItemValue("code", QUrl::FullyDecoded), "the-code");
  // The exchange must prove itself with the verifier of the very request that opened the page.
  EXPECT_EQ(form.queryItemValue("code_verifier", QUrl::FullyDecoded).toStdString(), verifier_);
  EXPECT_TRUE(waitUntil([] { return signInWindow() == nullptr; }, 5s)) << "the window closes after the callback";
}

TEST_F(MicrosoftSignInWebTest, BadCallbacksFailWithoutATokenRequest) {
  // Microsoft separates the lines of its descriptions with CR LF.
  const std::string longDescription = "The first line.\r\n" + std::string(10 * 1024, 'x') + "\r\nmore";
  struct Case {
    const char* what;
    // Makes what follows "auth?" in the callback.
    std::function<std::string(const std::string& state)> query;
    Failure::Kind kind;
    // The expected message; empty means it isn't checked.
    std::string text;
  };
  // The repeated state matters: the right value is there, but second, so a check that accepted any
  // match would let it pass. The long description shows that the message stops at the first line
  // break, leaving "The first line." of more than 10 KB.
  const Case cases[] = {
      {"another state", [](const std::string&) { return "code=c&state=forged"; }, Failure::Kind::refused,
       MicrosoftOAuth::kMismatchMessage},
      {"no code", [](const std::string& state) { return "state=" + state; }, Failure::Kind::refused,
       MicrosoftOAuth::kMismatchMessage},
      {"forged state first", [](const std::string& state) { return "code=c&state=forged&state=" + state; },
       Failure::Kind::refused, MicrosoftOAuth::kMismatchMessage},
      {"declined", [](const std::string&) { return "error=access_denied"; }, Failure::Kind::cancelled, ""},
      {"long error description",
       [&](const std::string&) {
         // Encoded, because a bare CR LF would end the Location header.
         return "error=server_error&error_description=" +
                QUrl::toPercentEncoding(QString::fromStdString(longDescription)).toStdString();
       },
       Failure::Kind::refused, "The first line."},
      {"a 100 KB query",
       [](const std::string&) { return "code=c&state=forged&padding=" + std::string(100 * 1024, 'p'); },
       Failure::Kind::refused, MicrosoftOAuth::kMismatchMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    callback = [&](const std::string& state) { return "msauth.org.quillmere.Quillmere://auth?" + c.query(state); };
    Outcome& outcome = run();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(kindOf(outcome.error), c.kind);
    if (!c.text.empty()) {
      try {
        std::rethrow_exception(outcome.error);
      } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), c.text);
      }
    }
    // The server stays the same for all cases, so this covers the earlier ones too.
    EXPECT_TRUE(requestsTo(kTokenPath).empty());
  }
}

TEST_F(MicrosoftSignInWebTest, PagesThatGoElsewhereKeepTheWindowOpenUntilClosed) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> callback;
  };
  // The two foreign callbacks carry a code and the right state: only the scheme or the "other" in
  // place of "auth" keeps them from being exchanged. The null callback makes handle() serve its
  // page, and the loop sends the engine back to the authorize path each time.
  const Case cases[] = {
      {"a page that stays", nullptr},
      {"another app's scheme", [](const std::string& state) { return "msauth.other://auth?code=c&state=" + state; }},
      {"another path", [](const std::string& state) { return "msauth.org.quillmere.quillmere://other?code=c&state=" + state; }},
      {"a redirect loop", [this](const std::string&) { return server_->url(kAuthorizePath, "localhost") + "?loop=1"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    callback = c.callback;
    start();
    closeWindowAfterLoad();
    ASSERT_TRUE(outcome_.error);
    // Cancelled means that closing the window ended the sign-in; a redirect handed over would have
    // brought tokens instead.
    EXPECT_EQ(kindOf(outcome_.error), Failure::Kind::cancelled);
    EXPECT_TRUE(requestsTo(kTokenPath).empty());
    // The window must be gone before the next case, which would otherwise find and close this one.
    signIn_.reset();
    ASSERT_TRUE(waitUntil([] { return signInWindow() == nullptr; }, 5s));
  }
}

TEST_F(MicrosoftSignInWebTest, NothingIsSharedBetweenSignInsOrKept) {
  callback = [](const std::string& state) { return "msauth.org.quillmere.Quillmere://auth?code=c&state=" + state; };
  // Both rounds share the process, the QML engine and the server, so a cookie could come back if
  // the profile outlived its sign-in.
  for (int round = 0; round < 2; ++round) {
    Outcome& outcome = run();
    EXPECT_TRUE(outcome.tokens) << "round " << round;
  }
  auto authorize = requestsTo(kAuthorizePath);
  ASSERT_EQ(authorize.size(), 2u);
  EXPECT_FALSE(authorize[1].header("Cookie")) << "the second sign-in saw the first one's cookie";

  // Nothing but the test's own trust store lies under HOME.
  const std::filesystem::path home = qEnvironmentVariable("HOME").toStdString();
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    const std::string relative = std::filesystem::relative(entry.path(), home).string();
    if (entry.is_regular_file() && !relative.starts_with(".pki/")) written.push_back(relative);
  }
  // Compared with an empty list, not tested with empty(), so that a failure prints the names of
  // the files.
  EXPECT_EQ(written, std::vector<std::string>{});
}

TEST_F(MicrosoftSignInWebTest, ACertificateForAnotherHostIsRefused) {
  useServer(TestCA::shared().otherHost());
  // This callback would complete the sign-in if the server were ever asked, so only the
  // certificate can stop it.
  callback = [](const std::string& state) { return "msauth.org.quillmere.Quillmere://auth?code=c&state=" + state; };
  start();
  ASSERT_TRUE(waitUntil([] { return signInWindow() != nullptr; }, 30s));
  // A fixed wait, since there is no event to wait for: the test shows that nothing happens.
  testing::processEventsFor(2s);
  EXPECT_FALSE(outcome_.done);
  EXPECT_TRUE(server_->requests().empty()) << "no request may pass an unverified connection";
  signInWindow()->close();
  ASSERT_TRUE(waitUntil([this] { return outcome_.done; }, 10s));
  EXPECT_EQ(kindOf(outcome_.error), Failure::Kind::cancelled);
}

TEST(SignInCallbackScheme, MatchesTheSchemeInAnyCaseAndTheRestExactly) {
  const QString scheme = QString::fromLatin1(MicrosoftOAuth::kCallbackScheme);
  struct Case {
    const char* url;
    bool caught;
  };
  // "authority" rules out matching "auth" as a mere prefix, and "auth/x" rules out a path after
  // it. The https URL has the right rest but the wrong scheme.
  const Case cases[] = {
      {"msauth.org.quillmere.quillmere://auth?code=c&state=s", true},
      {"msauth.org.quillmere.Quillmere://auth?code=c", true},
      {"MSAUTH.ORG.QUILLMERE.QUILLMERE://auth", true},
      {"msauth.org.quillmere.quillmere://auth/x?code=c", false},
      {"msauth.org.quillmere.quillmere://authority?code=c", false},
      {"msauth.other://auth?code=c", false},
      {"https://auth?code=c", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignInCallbackScheme::isCallback(QUrl(QString::fromLatin1(c.url)), scheme), c.caught) << c.url;
  }
}

}  // namespace
}  // namespace quillmere
