/*
 * Runs a sign-in in a web window of its own and reports how it ended. start() builds the window
 * from QML with a private profile, checks that the view uses it, and only then loads the sign-in
 * URL. A redirect to the callback scheme reaches SignInCallbackScheme, which passes a matching URL
 * on to end(); the user closing the window leads there too. The ended_ flag lets only the first of
 * these reach the completion, and cancelling or destroying the object tears the window down
 * without calling it.
 */
#include "views/web/MicrosoftSignInWeb.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include "engine/MicrosoftOAuth.h"
#include "views/web/WebLog.h"

namespace quillmere {
namespace {

constexpr char kWindowURL[] = "qrc:/qt/qml/Quillmere/signin/MicrosoftSignInWindow.qml";

// The window a new one stands over: the focused one, else the first visible.
QWindow* presentationAnchor() {
  if (QWindow* focused = QGuiApplication::focusWindow()) return focused;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible()) return window;
  return nullptr;
}

}  // namespace

namespace MicrosoftSignInWeb {

// Lower-cased because QUrl normalises schemes that way; registration and handler installation both
// take the name from here, so they cannot drift apart.
QString callbackScheme() { return QString::fromLatin1(MicrosoftOAuth::kCallbackScheme).toLower(); }

// Has to run before the web engine starts, as it does not accept new schemes afterwards.
void registerScheme() {
  QWebEngineUrlScheme scheme(callbackScheme().toLatin1());
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags({});
  QWebEngineUrlScheme::registerScheme(scheme);
}

std::unique_ptr<SignInWebWindow> open(QQmlEngine* engine, const QUrl& url, const QString& callbackScheme,
                                      SignInWebWindow::Completion completion) {
  return std::make_unique<WebSignInWindow>(engine, url, callbackScheme, std::move(completion));
}

}  // namespace MicrosoftSignInWeb

bool SignInCallbackScheme::isCallback(const QUrl& url, const QString& callbackScheme) {
  const QString text = url.toString(QUrl::FullyEncoded);
  const qsizetype colon = text.indexOf(u':');
  if (colon < 0 || text.left(colon).compare(callbackScheme, Qt::CaseInsensitive) != 0) return false;
  const QStringView rest = QStringView(text).mid(colon + 1);
  const QStringView expected = u"//auth";
  return rest.startsWith(expected) && (rest.size() == expected.size() || rest[expected.size()] == u'?');
}

void SignInCallbackScheme::requestStarted(QWebEngineUrlRequestJob* job) {
  // Copied out first, because the job is finished before the URL is passed on. Failing it is the
  // normal course: the redirect carries its answer in the URL and there is no page to load.
  const QUrl url = job->requestUrl();
  job->fail(QWebEngineUrlRequestJob::RequestAborted);
  if (isCallback(url, scheme_)) Q_EMIT callback(url);
}

WebSignInWindow::WebSignInWindow(QQmlEngine* engine, QUrl url, QString callbackScheme, Completion completion)
    : engine_(engine), url_(std::move(url)), callbackScheme_(std::move(callbackScheme)), completion_(std::move(completion)) {}

WebSignInWindow::~WebSignInWindow() { close(); }

// On false no window is left behind and the completion has not been called, so the caller must
// handle the failure itself.
bool WebSignInWindow::start() {
  if (!engine_ || window_) return false;
  QQmlComponent component(engine_, QUrl(QString::fromLatin1(kWindowURL)));
  QObject* object = component.beginCreate(engine_->rootContext());
  auto* window = qobject_cast<QQuickWindow*>(object);
  if (!window) {
    WebLog::error("signin", "The sign-in window could not be created: %s", qPrintable(component.errorString()));
    delete object;
    return false;
  }
  // A private profile for this sign-in alone: no cookie or storage is shared
  // with another sign-in or kept on disk. It lives as long as the window,
  // whose view goes first.
  auto* profile = new QQuickWebEngineProfile(window);
  profile->setOffTheRecord(true);
  profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
  auto* handler = new SignInCallbackScheme(callbackScheme_, profile);
  // Installed under the registered name, while isCallback() compares with the scheme the caller
  // passed; unless the two agree apart from case, no redirect is ever reported.
  profile->installUrlSchemeHandler(MicrosoftSignInWeb::callbackScheme().toLatin1(), handler);
  // Set between beginCreate and completeCreate, so the view's bindings find the private profile
  // when they are first evaluated.
  window->setProperty("signInProfile", QVariant::fromValue(profile));
  component.completeCreate();

  QObject* view = window->findChild<QObject*>(QStringLiteral("signInView"));
  // Checked before any URL is set, so that a broken binding in the QML ends the sign-in instead of
  // loading it in another profile.
  if (!view || view->property("profile").value<QQuickWebEngineProfile*>() != profile) {
    WebLog::error("signin", "The sign-in view is not in its private profile");
    delete window;
    return false;
  }
  window_ = window;
  connect(handler, &SignInCallbackScheme::callback, this, [this](const QUrl& url) { end({url, false, std::nullopt}); });
  // The close event's type is private to Qt Quick: the signal is reached by name.
  connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(windowClosing()));
  if (QWindow* anchor = presentationAnchor(); anchor && anchor != window) window->setTransientParent(anchor);
  // Loading starts only after the signals are connected, so an immediate redirect is not missed.
  view->setProperty("url", url_);
  window->show();
  window->raise();
  window->requestActivate();
  return true;
}

void WebSignInWindow::windowClosing() { end({std::nullopt, true, std::nullopt}); }

// Marking the sign-in as ended first keeps the completion from running.
void WebSignInWindow::cancel() {
  ended_ = true;
  close();
}

void WebSignInWindow::end(const Outcome& outcome) {
  if (ended_) return;
  ended_ = true;
  // The window goes away after the event that ended it has been handled.
  if (window_) {
    // Disconnected before hiding, so that taking the window down is not reported back as the user
    // closing it.
    window_->disconnect(this);
    window_->hide();
    window_->deleteLater();
  }
  if (completion_) completion_(outcome);
}

void WebSignInWindow::close() {
  if (!window_) return;
  window_->disconnect(this);
  window_->hide();
  window_->deleteLater();
  window_ = nullptr;
}

}  // namespace quillmere
