// Times Microsoft sign-in offscreen against an HTTPS server on loopback that
// plays Microsoft's endpoints: from "Sign in with Microsoft" (the sign-in
// starting) until the sign-in page is painted, in a fresh process (cold) and
// in one whose web engine was warmed at launch as the application does
// (warm); and from the callback being caught until the tokens arrive. Each
// figure comes from child processes, best of runs. Prints milliseconds.
//
//   bench_MicrosoftSignIn            all figures
//   bench_MicrosoftSignIn cold|warm  one run (used by the above)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>

#include "tests/support/HttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/WebEngineTrust.h"
#include "views/reader/MessageWebHost.h"
#include "views/testing/ViewWindow.h"
#include "views/web/MicrosoftSignInWeb.h"
#include "views/web/WebEngineModule.h"
#include "views/web/WebEngineSide.h"

// The same program is parent and child: with no argument it starts itself again for each run and
// reads four numbers from the child's standard output. In the child, an atomic flag steers the
// local server, which serves a waiting page until the flag is set and then answers with the
// callback. Each child signs in twice, so the second pair of figures comes from a process whose
// web engine has already been used. A step that did not finish is reported as -1, and the parent
// leaves it out.
Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

using namespace quillmere;
using namespace std::chrono_literals;

// The style is inline and nothing else is linked, so painting the page waits for no further file.
constexpr char kPage[] =
    "<!doctype html><html><head><style>body{font-family:sans-serif;margin:48px}input{display:block;width:100%;"
    "padding:8px;margin:16px 0}</style></head><body><h1>Sign in</h1><input placeholder='Email, phone, or Skype'>"
    "<button id='next'>Next</button></body></html>";

int runChild(const QString& mode, int argc, char** argv) {
  // Qt picks its platform plugin when the application object is constructed, so the environment
  // has to be ready before that line.
  testing::prepareHeadlessEnvironment();
  testing::ScopedHome home;
  testing::trustTestCAInWebEngine(home.home());
  WebEngineModule::prepareApplication();
  useLinkedWebEngine();
  QGuiApplication app(argc, argv);
  testing::TestCA::shared().trust();
  QQmlEngine engine;
  testing::prepareViewEngine(engine);

  // The page stays until the test releases it; then it redirects to the callback.
  std::atomic<bool> redirect = false;
  const auto& certificate = testing::TestCA::shared().localhost();
  testing::HttpsServer server(certificate.certificateFile, certificate.keyFile);
  // The handler keeps a reference to redirect, which is declared before the server and therefore
  // outlives it.
  server.setHandler([&](const testing::RecordedRequest& request) {
    testing::HttpsServer::Reply reply;
    if (request.target.starts_with("/common/oauth2/v2.0/token")) {
      reply.headers = {{"Content-Type", "application/json"}};
      reply.body = R"({"access_token":"a","refresh_token":"r","expires_in":3600})";
    } else if (!request.target.starts_with("/common/oauth2/v2.0/authorize")) {
      reply.status = 404;
    } else if (redirect) {
      // Echoes the state parameter, which ties an OAuth callback to its request. From
      // "state=abc&x=1" the copy is "state=abc"; when state comes last there is no '&', and the
      // copy runs to the end.
      const auto at = request.target.find("state=");
      const auto end = request.target.find('&', at);
      reply.status = 302;
      reply.headers = {{"Location", "msauth.org.quillmere.Quillmere://auth?code=c&" +
                                        request.target.substr(at, end == std::string::npos ? end : end - at)}};
    } else {
      reply.headers = {{"Content-Type", "text/html"}};
      reply.body = kPage;
    }
    return reply;
  });
  MicrosoftOAuth::Configuration configuration;
  configuration.clientID = "bench";
  configuration.host = "localhost:" + std::to_string(server.port());

  // Warming happens before any timer starts, so its cost is in no figure. A cold child skips it
  // and pays for the engine's start within its first painted time.
  if (mode == u"warm") {
    MessageWebHost::prewarm();
    testing::processEventsFor(1500ms);  // as if the user pressed the button a moment after launch
  }

  auto signInOnce = [&](double& painted, double& exchanged) {
    QElapsedTimer timer;
    QElapsedTimer sinceCallback;
    bool done = false;
    MicrosoftSignIn::Environment environment = MicrosoftSignIn::Environment::standard();
    environment.request = [&](const std::optional<std::string>& hint) { return MicrosoftOAuth::request(hint, configuration); };
    environment.exchange = [&](const MicrosoftOAuth::Request& request, const std::string& url, std::stop_token stop) {
      return MicrosoftOAuth::finish(request, url, configuration, std::move(stop));
    };
    environment.openWindow = [&](const QUrl& url, const QString& scheme, SignInWebWindow::Completion completion) {
      // completion is captured by value because the parameter is gone once openWindow returns. The
      // clock starts before the outcome is passed on, so the exchange is timed in full.
      return MicrosoftSignInWeb::open(&engine, url, scheme, [&, completion](const SignInWebWindow::Outcome& outcome) {
        sinceCallback.start();
        completion(outcome);
      });
    };
    MicrosoftSignIn signIn(environment);
    redirect = false;
    timer.start();
    signIn.signIn("ann@outlook.com", {}, [&](std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr) {
      exchanged = tokens ? sinceCallback.nsecsElapsed() / 1e6 : -1;
      done = true;
    });
    QQuickWindow* window = nullptr;
    QObject* view = nullptr;
    // Progress must be 100 as well, since a view that has not begun to load may also say it is not
    // loading.
    bool loaded = testing::waitUntil(
        [&] {
          for (QWindow* candidate : QGuiApplication::topLevelWindows())
            if (candidate->isVisible() && candidate->title() == u"Sign in with Microsoft")
              window = qobject_cast<QQuickWindow*>(candidate);
          view = window ? window->findChild<QObject*>(QStringLiteral("signInView")) : nullptr;
          return view && !view->property("loading").toBool() && view->property("loadProgress").toInt() == 100;
        },
        30s);
    bool swapped = false;
    if (loaded) {
      // Connected before update() so the requested frame cannot be missed. The direct connection
      // sets the flag at the swap itself, not on a later turn of the event loop.
      QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; }, Qt::DirectConnection);
      window->update();
      testing::waitUntil([&] { return swapped; }, 5s);
    }
    painted = swapped ? timer.nsecsElapsed() / 1e6 : -1;
    // Set before the reload, so that the repeated authorize request gets the redirect instead of
    // the page.
    redirect = true;
    if (view) QMetaObject::invokeMethod(view, "reload");
    testing::waitUntil([&] { return done; }, 30s);
  };
  double painted = -1, exchanged = -1, nextPainted = -1, nextExchanged = -1;
  signInOnce(painted, exchanged);
  signInOnce(nextPainted, nextExchanged);
  // The order is a contract with main, which reads indexes 0 and 2 as painted times and 1 and 3 as
  // exchange times.
  std::printf("%.2f %.2f %.2f %.2f\n", painted, exchanged, nextPainted, nextExchanged);
  return painted < 0 ? 1 : 0;
}

// Keeps the lowest value of each figure on its own, so the four may come from different runs. For
// 812, 790 and -1 the result is 790; a figure that no run measured stays at 1e9.
std::vector<double> bestOfChildren(const char* program, const QString& mode, int runs) {
  std::vector<double> best(4, 1e9);
  for (int run = 0; run < runs; ++run) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {mode});
    child.waitForFinished(120000);
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ');
    // A child that died early leaves other than four fields, and its run is skipped.
    if (figures.size() != 4) continue;
    for (int i = 0; i < 4; ++i) {
      const double value = figures[i].toDouble();
      if (value >= 0) best[i] = std::min(best[i], value);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before the QCoreApplication below, because the child builds its own application object
  // and Qt allows one per process.
  if (argc > 1) return runChild(QString::fromLocal8Bit(argv[1]), argc, argv);
  QCoreApplication app(argc, argv);
  constexpr int kRuns = 3;
  const auto cold = bestOfChildren(argv[0], QStringLiteral("cold"), kRuns);
  const auto warm = bestOfChildren(argv[0], QStringLiteral("warm"), kRuns);
  std::printf("Sign in with Microsoft until the page is painted: cold %.1f ms, engine warmed %.1f ms (goal < 1500), "
              "next sign-in %.1f ms\n",
              cold[0], warm[0], std::min(cold[2], warm[2]));
  std::printf("callback to tokens: %.1f ms (goal < 200)\n", std::min({cold[1], cold[3], warm[1], warm[3]}));
  return 0;
}
