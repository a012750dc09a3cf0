/*
 * Holds what the message web views share: two in-memory profiles, the injected scripts, the
 * handler that serves built pages and the interceptor that filters their requests. A page is
 * stored by publish(), which returns a URL; when a view loads it, the request passes the
 * interceptor of the view's profile and then reaches requestStarted(), which answers from the
 * stored bytes until withdraw() drops them. The scheme must be registered before the first profile
 * exists. Both profiles use the same page handler and differ only in the flag given to their
 * interceptor.
 */
#include "views/web/MessageWebEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include "models/reader/MessageWebPage.h"
#include "views/web/WebLog.h"

namespace quillmere {
namespace MessageWebEngine {
namespace {

// The height script runs in the application's world, which page scripts
// cannot reach and which runs while they are off; the web channel's client
// library goes first so the script can reach the bridge. Empty when the
// library is missing.
QWebEngineScript makeHeightScript() {
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!library.open(QIODevice::ReadOnly)) {
    WebLog::error("reader", "Quillmere: the web channel library is missing; message bodies stay hidden");
    return {};
  }
  QWebEngineScript script;
  script.setName(QStringLiteral("quillmere-height"));
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setRunsOnSubFrames(false);
  // The newline keeps the first line of our script apart from the library's last, which could
  // otherwise swallow it if it ended in a line comment.
  script.setSourceCode(QString::fromUtf8(library.readAll()) + u'\n' + MessageWebPage::heightScript());
  return script;
}

QQuickWebEngineProfile* makeProfile(bool allowsRemoteContent) {
  auto* profile = new QQuickWebEngineProfile(QCoreApplication::instance());
  profile->setOffTheRecord(true);
  profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
  // The interceptor and the profile are parented so that they are destroyed together; the page
  // handler belongs to the application, since both profiles use it.
  profile->setUrlRequestInterceptor(new MessageRequestInterceptor(allowsRemoteContent, profile));
  profile->installUrlSchemeHandler(kScheme, &MessagePageScheme::shared());
  return profile;
}

}  // namespace

void registerScheme() {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // No flags: a local or secure scheme would stop the remote images that
  // the remote profile is there to let through.
  scheme.setFlags({});
  QWebEngineUrlScheme::registerScheme(scheme);
}

QQmlEngine* viewEngine() {
  // The application object owns the engine and deletes it at shutdown. The QPointer then turns
  // null and the static is not initialised again, so late callers get null and must check for it.
  static QPointer<QQmlEngine> engine = new QQmlEngine(QCoreApplication::instance());
  return engine.data();
}

QQuickWebEngineProfile* profile(bool allowsRemoteContent) {
  viewEngine();  // first: see its comment
  // The first call makes both profiles, whichever one was asked for. Like the engine, they read as
  // null once the application object has deleted them.
  static QPointer<QQuickWebEngineProfile> blocked = makeProfile(false);
  static QPointer<QQuickWebEngineProfile> remote = makeProfile(true);
  return allowsRemoteContent ? remote.data() : blocked.data();
}

const QWebEngineScript& heightScript() {
  // Built once; a missing library is not looked for again, since nothing
  // about it changes while the process runs.
  static const QWebEngineScript script = makeHeightScript();
  return script;
}

const QWebEngineScript& blockedImageScript() {
  static const QWebEngineScript script = [] {
    QWebEngineScript made;
    made.setName(QStringLiteral("quillmere-blocked-images"));
    made.setWorldId(QWebEngineScript::ApplicationWorld);
    // Runs before the document's content is parsed, so the script is in place by the time an image
    // can fail.
    made.setInjectionPoint(QWebEngineScript::DocumentCreation);
    made.setRunsOnSubFrames(false);
    made.setSourceCode(MessageWebPage::blockedImageScript());
    return made;
  }();
  return script;
}

}  // namespace MessageWebEngine

MessagePageScheme& MessagePageScheme::shared() {
  static auto* handler = new MessagePageScheme(QCoreApplication::instance());
  return *handler;
}

QUrl MessagePageScheme::publish(const QString& page) {
  const QString path = u'/' + QString::number(next_++);
  pages_.insert(path, page.toUtf8());
  return QUrl(QString::fromLatin1(MessageWebEngine::kScheme) + QStringLiteral("://message") + path);
}

void MessagePageScheme::withdraw(const QUrl& url) { pages_.remove(url.path()); }

void MessagePageScheme::requestStarted(QWebEngineUrlRequestJob* job) {
  const auto page = pages_.constFind(job->requestUrl().path());
  if (job->requestMethod() != "GET" || page == pages_.constEnd()) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job owns the buffer, which lives as long as the reply needs it. The buffer keeps its own
  // reference to the bytes, so withdrawing the page meanwhile does not disturb the reply.
  auto* body = new QBuffer(job);
  body->setData(*page);
  job->reply("text/html;charset=utf-8", body);
}

// An https image passes only with remote content allowed, a data: image passes either way, and a
// data: script or an https main frame is refused in both profiles.
bool MessageRequestInterceptor::allows(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type,
                                       bool allowsRemoteContent) {
  const QString scheme = url.scheme().toLower();
  // Tested before the resource types below, because a main frame is not among them and our own
  // pages would be refused.
  if (scheme == QLatin1String(MessageWebEngine::kScheme)) return type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
  const bool remoteContent = type == QWebEngineUrlRequestInfo::ResourceTypeImage ||
                             type == QWebEngineUrlRequestInfo::ResourceTypeStylesheet ||
                             type == QWebEngineUrlRequestInfo::ResourceTypeFontResource;
  if (!remoteContent) return false;
  if (scheme == u"data") return true;
  return allowsRemoteContent && (scheme == u"http" || scheme == u"https");
}

void MessageRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!allows(info.requestUrl(), info.resourceType(), allowsRemoteContent_)) info.block(true);
}

}  // namespace quillmere
