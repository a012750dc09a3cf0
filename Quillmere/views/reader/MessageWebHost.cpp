#include "views/reader/MessageWebHost.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlWebChannel>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>
#include <QWheelEvent>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include "models/MessageWebPage.h"
#include "models/MessageWebRules.h"
#include "platform/Log.h"
#include "views/reader/MessageWebEngine.h"

namespace quillmere {
namespace {

const Log& log() {
  static const Log instance(kApplicationID, "reader");
  return instance;
}

// Shared with the plain-text bodies.
MessageWebHost::LinkOpener& linkOpener() { return MessageWebRules::linkOpener(); }

// How long after a page finishes the height is measured once more, when the
// page's own script has not said it is ready.
constexpr int kFallbackMeasureMs = 400;
// How long after a page starts it is shown whatever is still loading: slow
// image servers do not hold the message back, it grows as images arrive.
// (The page's script cannot keep this timer: timers do not run in its world.)
constexpr int kReadyAfterMs = 500;
// How long a page may take before it is shown whatever state it is in: a
// page that neither finishes nor reports (a stuck or crashed renderer, a
// pathological document) must not keep its message hidden for good.
constexpr int kGiveUpMs = 3000;
constexpr int kPrewarmLifetimeMs = 5000;

// A WebEngineView in `profile`, set up before it completes so that it never
// touches the default profile: page scripts and everything that could reach
// out without a request off, transparent, with the height bridge in the
// application's script world. Null when the engine's QML module is missing.
QQuickItem* createEngineView(QQmlEngine* engine, QQuickWebEngineProfile* profile, QObject* bridge, QQuickItem* parent) {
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
    log().error("Quillmere: the web engine view could not be created: %s", qPrintable(component.errorString()));
    delete object;
    return nullptr;
  }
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
  if (bridge) {
    // The view's own script collection is only reachable through its property.
    QObject* scripts = view->property("userScripts").value<QObject*>();
    if (!scripts || !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, MessageWebEngine::heightScript()))) {
      log().error("Quillmere: the height script could not be installed; the message stays hidden");
      delete view;
      return nullptr;
    }
    auto* channel = new QQmlWebChannel(view);
    channel->registerObject(QString::fromUtf16(MessageWebPage::kBridgeName), bridge);
    view->setProperty("webChannel", QVariant::fromValue(channel));
    view->setProperty("webChannelWorld", quint32(QWebEngineScript::ApplicationWorld));
  }
  view->setParentItem(parent);
  view->setParent(parent);
  component.completeCreate();
  return view;
}

// Lies over the engine view and takes every wheel event before it: the page
// never scrolls, and the wheel goes to the first item around the message
// that takes it, as the reader's scroll view does. Clicks and hovering
// pass through, since it accepts neither.
class WheelPassthrough : public QQuickItem {
 public:
  explicit WheelPassthrough(QQuickItem* host) : QQuickItem(host), host_(host) {
    setZ(1);
    setAcceptedMouseButtons(Qt::NoButton);
  }

 protected:
  void wheelEvent(QWheelEvent* wheel) override {
    const QPointF scenePosition = mapToScene(wheel->position());
    for (QQuickItem* target = host_->parentItem(); target; target = target->parentItem()) {
      QWheelEvent copy(target->mapFromScene(scenePosition), wheel->globalPosition(), wheel->pixelDelta(),
                       wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                       wheel->source(), wheel->pointingDevice());
      copy.setAccepted(true);
      QCoreApplication::sendEvent(target, &copy);
      if (copy.isAccepted()) break;
    }
    wheel->accept();
  }

 private:
  QQuickItem* host_;
};

}  // namespace

MessageWebHost::MessageWebHost(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, false);
  wheelPassthrough_ = new WheelPassthrough(this);
}

MessageWebHost::~MessageWebHost() {
  if (!shown_.isEmpty()) MessagePageScheme::shared().withdraw(shown_);
}

void MessageWebHost::setHtml(const QString& html) {
  if (html_ == html) return;
  html_ = html;
  Q_EMIT htmlChanged();
  scheduleLoad();
}

void MessageWebHost::setAllowsRemoteContent(bool allows) {
  if (allowsRemoteContent_ == allows) return;
  allowsRemoteContent_ = allows;
  Q_EMIT allowsRemoteContentChanged();
  scheduleLoad();
}

void MessageWebHost::setOnPaper(bool onPaper) {
  if (onPaper_ == onPaper) return;
  onPaper_ = onPaper;
  Q_EMIT onPaperChanged();
  scheduleLoad();
}

void MessageWebHost::setDark(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  Q_EMIT darkChanged();
  scheduleLoad();
}

void MessageWebHost::setPageHeight(qreal height) {
  if (pageHeight_ == height) return;
  pageHeight_ = height;
  Q_EMIT pageHeightChanged();
}

void MessageWebHost::setReady(bool ready) {
  if (ready_ == ready) return;
  ready_ = ready;
  Q_EMIT isReadyChanged();
}

void MessageWebHost::setLinkOpener(LinkOpener opener) { linkOpener() = std::move(opener); }

void MessageWebHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (view_) view_->setSize(newGeometry.size());
  wheelPassthrough_->setSize(newGeometry.size());
}

void MessageWebHost::componentComplete() {
  QQuickItem::componentComplete();
  load();
}

// Several properties usually change together (a new message, or the
// bindings being set up); the page is built once they have.
void MessageWebHost::scheduleLoad() {
  if (!isComponentComplete() || loadScheduled_) return;
  loadScheduled_ = true;
  QMetaObject::invokeMethod(this, [this] {
    loadScheduled_ = false;
    load();
  }, Qt::QueuedConnection);
}

void MessageWebHost::load() {
  const QString key = MessageWebPage::pageKey(html_, allowsRemoteContent_, onPaper_, dark_);
  if (key == loaded_) return;
  // Every page gets a view of its own: a view keeps the profile it was made
  // with, and its script world and channel start afresh with the page.
  delete view_;
  if (!makeView(allowsRemoteContent_)) return;  // nothing loads; tried again on the next change
  loaded_ = key;
  const QUrl previous = shown_;
  shown_ = MessagePageScheme::shared().publish(MessageWebPage::page(html_, onPaper_, dark_));
  expected_ = shown_;
  if (!previous.isEmpty()) MessagePageScheme::shared().withdraw(previous);
  view_->setProperty("url", shown_);
  Q_EMIT pageUrlChanged();
  QTimer::singleShot(kGiveUpMs, view_, [this] { setReady(true); });
}

bool MessageWebHost::makeView(bool allowsRemoteContent) {
  QQmlEngine* engine = qmlEngine(this);
  QQuickWebEngineProfile* profile = MessageWebEngine::profile(allowsRemoteContent);
  if (!engine || !profile || MessageWebEngine::heightScript().sourceCode().isEmpty()) return false;
  auto* bridge = new MessageHeightBridge(this);
  QQuickItem* view = createEngineView(engine, profile, bridge, this);
  if (!view) {
    delete bridge;
    return false;
  }
  bridge->setParent(view);
  connect(bridge, &MessageHeightBridge::posted, this, &MessageWebHost::received);
  connect(bridge, &MessageHeightBridge::measuredValue, this, &MessageWebHost::measured);
  view->setSize(size());
  // Direct connections: the decision must be made before the signal returns.
  connect(view, SIGNAL(navigationRequested(QWebEngineNavigationRequest*)), this,
          SLOT(navigationRequested(QWebEngineNavigationRequest*)), Qt::DirectConnection);
  connect(view, SIGNAL(newWindowAsked(QUrl,bool)), this, SLOT(newWindowRequested(QUrl,bool)));
  connect(view, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this, SLOT(loadingChanged(QWebEngineLoadingInfo)));
  connect(view, SIGNAL(renderProcessTerminated(RenderProcessTerminationStatus,int)), this, SLOT(renderProcessTerminated()));
  view_ = view;
  bridge_ = bridge;
  readyTimerStarted_ = false;
  return true;
}

void MessageWebHost::navigationRequested(QWebEngineNavigationRequest* request) {
  const bool linkClick = request->navigationType() == QWebEngineNavigationRequest::LinkClickedNavigation;
  const auto decision = MessageWebRules::decide(request->url(), request->isMainFrame(), linkClick, expected_);
  if (decision == MessageWebRules::Navigation::allow) {
    expected_.clear();  // a second start of the same page is not ours
    request->accept();
    return;
  }
  request->reject();
  if (decision == MessageWebRules::Navigation::openLink && MessageWebRules::opensExternally(request->url())) {
    linkOpener()(request->url());
  }
}

void MessageWebHost::newWindowRequested(const QUrl& url, bool userInitiated) {
  // Never opened in a window: a link the user clicked goes to the opener
  // like any other, and one the page asked for by itself is dropped.
  if (userInitiated && MessageWebRules::opensExternally(url)) linkOpener()(url);
}

void MessageWebHost::loadingChanged(const QWebEngineLoadingInfo& info) {
  if (info.url() != shown_) return;
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      measureAfter(kFallbackMeasureMs);
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      log().error("Quillmere: message failed to load: %s", qPrintable(info.errorString()));
      break;
    default:
      break;
  }
}

void MessageWebHost::renderProcessTerminated() {
  log().error("Quillmere: message failed to render: the page's process ended");
  setReady(true);  // shown at its current height rather than never
}

void MessageWebHost::received(const QJsonValue& message) {
  if (sender() && sender()->parent() != view_) return;  // a report of a view already replaced
  const auto report = MessageWebRules::parseReport(message);
  if (!report) return;
  // The page's script has started: from now on it is shown within 500 ms.
  if (!readyTimerStarted_) {
    readyTimerStarted_ = true;
    measureAfter(kReadyAfterMs);
  }
  apply(report->height, report->ready);
}

void MessageWebHost::apply(double height, bool ready) {
  const auto update = MessageWebRules::apply(pageHeight_, ready_, height, ready);
  if (update.height) setPageHeight(*update.height);
  if (update.becomesReady) setReady(true);
}

void MessageWebHost::measureAfter(int milliseconds) {
  QTimer::singleShot(milliseconds, this, [this, view = QPointer<QQuickItem>(view_)] {
    if (!view || view != view_ || ready_ || !bridge_) return;
    QJSEngine* engine = qmlEngine(this);
    if (!engine) return;
    QJSEngine::setObjectOwnership(bridge_, QJSEngine::CppOwnership);
    const QJSValue callback = engine->newQObject(bridge_).property(QStringLiteral("measured"));
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, MessageWebPage::measureScript()),
                              Q_ARG(quint32, quint32(QWebEngineScript::ApplicationWorld)), Q_ARG(QJSValue, callback));
  });
}

void MessageWebHost::measured(const QJSValue& value) {
  if (value.isNumber()) {
    apply(value.toNumber(), true);
  } else {
    setReady(true);  // shown with its current height rather than never
  }
}

void MessageWebHost::prewarm() {
  QQuickWebEngineProfile* profile = MessageWebEngine::profile(false);
  if (!profile) return;
  // Its own engine: the application's may not exist yet, and the view needs
  // only the web engine module.
  auto* engine = new QQmlEngine(QCoreApplication::instance());
  QQuickItem* view = createEngineView(engine, profile, nullptr, nullptr);
  if (!view) {
    delete engine;
    return;
  }
  view->setParent(engine);
  const QUrl url = MessagePageScheme::shared().publish(QStringLiteral("<html><body></body></html>"));
  view->setProperty("url", url);
  QTimer::singleShot(kPrewarmLifetimeMs, engine, [engine, url] {
    MessagePageScheme::shared().withdraw(url);
    engine->deleteLater();
  });
}

}  // namespace quillmere
