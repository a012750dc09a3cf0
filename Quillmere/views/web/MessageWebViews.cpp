#include "views/web/MessageWebViews.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlWebChannel>
#include <QQuickItem>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <utility>

#include "models/reader/MessageWebPage.h"
#include "views/web/MessageHeightBridge.h"
#include "views/web/MessageWebEngine.h"
#include "views/web/WebLog.h"

namespace quillmere::MessageWebViews {
namespace {

// A WebEngineView in `profile`, set up before it completes so that it never
// touches the default profile: page scripts and everything that could reach
// out without a request off, transparent, with the height bridge in the
// application's script world (with the placeholder script for blocked
// images when remote content is off). Null when the engine's QML module is missing.
QQuickItem* createEngineView(QQmlEngine* engine, QQuickWebEngineProfile* profile, QObject* bridge,
                             bool allowsRemoteContent) {
  QQmlComponent component(engine);
  // The new-window request's type is private to the engine's module: the
  // view passes on what a decision needs of it. A request left unanswered
  // opens nothing.
  component.setData(
      "import QtWebEngine\n"
      "WebEngineView {\n"
      "  signal newWindowAsked(url url, bool userInitiated)\n"
      "  onNewWindowRequested: (request) => newWindowAsked(request.requestedUrl, request.userInitiated)\n"
      "}\n",
      QUrl());
  QObject* object = component.beginCreate(engine->rootContext());
  auto* view = qobject_cast<QQuickItem*>(object);
  if (!view) {
    WebLog::error("reader", "Quillmere: the web engine view could not be created: %s", qPrintable(component.errorString()));
    delete object;
    return nullptr;
  }
  // Owned by whoever holds it, never by the script engine's collector.
  QJSEngine::setObjectOwnership(view, QJSEngine::CppOwnership);
  view->setParent(engine);
  view->setProperty("profile", QVariant::fromValue(profile));
  view->setProperty("backgroundColor", QColor(Qt::transparent));
  if (QObject* settings = view->property("settings").value<QObject*>()) {
    settings->setProperty("javascriptEnabled", false);
    settings->setProperty("javascriptCanOpenWindows", false);
    settings->setProperty("javascriptCanAccessClipboard", false);
    settings->setProperty("localContentCanAccessRemoteUrls", false);
    settings->setProperty("localContentCanAccessFileUrls", false);
    settings->setProperty("pluginsEnabled", false);
    settings->setProperty("hyperlinkAuditingEnabled", false);
    settings->setProperty("dnsPrefetchEnabled", false);
    settings->setProperty("errorPageEnabled", false);
    settings->setProperty("webGLEnabled", false);
  }
  // The view's own script collection is only reachable through its property.
  QObject* scripts = view->property("userScripts").value<QObject*>();
  if (!scripts || !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, MessageWebEngine::heightScript()))) {
    WebLog::error("reader", "Quillmere: the height script could not be installed; the message stays hidden");
    delete view;
    return nullptr;
  }
  // Without it a blocked image shows the engine's broken-image icon: worth a
  // log line, not a hidden message.
  if (!allowsRemoteContent &&
      !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, MessageWebEngine::blockedImageScript())))
    WebLog::error("reader", "Quillmere: the blocked-image script could not be installed");
  auto* channel = new QQmlWebChannel(view);
  channel->registerObject(QString::fromUtf16(MessageWebPage::kBridgeName), bridge);
  view->setProperty("webChannel", QVariant::fromValue(channel));
  view->setProperty("webChannelWorld", quint32(QWebEngineScript::ApplicationWorld));
  component.completeCreate();
  return view;
}

View make(bool allowsRemoteContent) {
  QQmlEngine* engine = MessageWebEngine::viewEngine();
  QQuickWebEngineProfile* profile = MessageWebEngine::profile(allowsRemoteContent);
  if (!engine || !profile || MessageWebEngine::heightScript().sourceCode().isEmpty()) return {};
  auto* bridge = new MessageHeightBridge;
  QQuickItem* item = createEngineView(engine, profile, bridge, allowsRemoteContent);
  if (!item) {
    delete bridge;
    return {};
  }
  bridge->setParent(item);
  return {item, bridge};
}

// Keeps a spare to its blank page until a message takes it: every other
// navigation is cancelled. Withdraws the page when it goes.
class SpareGuard : public QObject {
  Q_OBJECT

 public:
  SpareGuard(const QUrl& blank, QObject* view) : QObject(view), blank_(blank) {}
  ~SpareGuard() override { MessagePageScheme::shared().withdraw(blank_); }

 public Q_SLOTS:
  void decide(QWebEngineNavigationRequest* request) {
    if (request->isMainFrame() && request->url() == blank_) {
      request->accept();
    } else {
      request->reject();
    }
  }

 private:
  const QUrl blank_;
};

QPointer<QQuickItem>& spare(bool allowsRemoteContent) {
  static QPointer<QQuickItem> spares[2];
  return spares[allowsRemoteContent ? 1 : 0];
}

}  // namespace

View take(bool allowsRemoteContent) {
  QPointer<QQuickItem>& kept = spare(allowsRemoteContent);
  if (!kept) return make(allowsRemoteContent);
  QQuickItem* item = std::exchange(kept, nullptr);
  delete item->findChild<SpareGuard*>(QString(), Qt::FindDirectChildrenOnly);
  return {item, item->findChild<MessageHeightBridge*>(QString(), Qt::FindDirectChildrenOnly)};
}

void keepSpare(bool allowsRemoteContent) {
  QPointer<QQuickItem>& kept = spare(allowsRemoteContent);
  if (kept) return;
  const View view = make(allowsRemoteContent);
  if (!view.item) return;
  const QUrl blank = MessagePageScheme::shared().publish(QStringLiteral("<html><body></body></html>"));
  auto* guard = new SpareGuard(blank, view.item);
  // Direct: the decision must be made before the signal returns.
  QObject::connect(view.item, SIGNAL(navigationRequested(QWebEngineNavigationRequest*)), guard,
                   SLOT(decide(QWebEngineNavigationRequest*)), Qt::DirectConnection);
  view.item->setProperty("url", blank);
  kept = view.item;
}

}  // namespace quillmere::MessageWebViews

#include "MessageWebViews.moc"
