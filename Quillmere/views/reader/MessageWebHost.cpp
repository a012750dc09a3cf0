#include "views/reader/MessageWebHost.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

#include "models/reader/MessageWebPage.h"
#include "models/reader/MessageWebRules.h"
#include "platform/Log.h"
#include "views/design/ScrollReveal.h"
#include "views/design/TabGate.h"
#include "views/reader/WheelScroll.h"
#include "views/web/WebEngineModule.h"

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

// Lies over the engine view and takes every wheel event before it: the page
// never scrolls, and the wheel scrolls the conversation around the message
// as it does anywhere else (WheelScroll). Clicks and hovering pass through,
// since it accepts neither.
class WheelPassthrough : public QQuickItem {
 public:
  explicit WheelPassthrough(QQuickItem* host) : QQuickItem(host), host_(host) {
    setZ(1);
    setAcceptedMouseButtons(Qt::NoButton);
  }

 protected:
  void wheelEvent(QWheelEvent* wheel) override {
    WheelScroll::scroll(host_->parentItem(), *wheel);
    wheel->accept();
  }

 private:
  QQuickItem* host_;
};

}  // namespace

MessageWebHost::MessageWebHost(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, false);
  wheelPassthrough_ = new WheelPassthrough(this);
  head_ = new TabGate(this);
  head_->setEdge(TabGate::Edge::Head);
  tail_ = new TabGate(this);
  tail_->setEdge(TabGate::Edge::Tail);
  for (TabGate* gate : {head_, tail_}) {
    connect(gate, &TabGate::entered, this, [this](bool atLast) {
      if (view_) view_->forceActiveFocus(atLast ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    });
  }
}

MessageWebHost::~MessageWebHost() {
  // A page was published only through a loaded module.
  if (!shown_.isEmpty()) WebEngineModule::shared()->withdrawPage(shown_);
  keepSpareLater();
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
  if (ready) keepSpareLater();
  Q_EMIT isReadyChanged();
}

void MessageWebHost::setFocusColor(const QColor& color) {
  if (focusColor_ == color) return;
  focusColor_ = color;
  Q_EMIT focusColorChanged();
  scheduleLoad();
}

QUrl MessageWebHost::focusedLink() const { return viewFocused_ ? focus_.focused : QUrl(); }

void MessageWebHost::setLinkOpener(LinkOpener opener) { linkOpener() = std::move(opener); }

void MessageWebHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (view_) view_->setSize(newGeometry.size());
  wheelPassthrough_->setSize(newGeometry.size());
}

void MessageWebHost::keyPressEvent(QKeyEvent* event) { passUp(event); }

void MessageWebHost::keyReleaseEvent(QKeyEvent* event) { passUp(event); }

bool MessageWebHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QQuickItem::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Return opens the focused link only when it is a stop this item knows
  // of (one the page reported, a link a person can see): whatever else the
  // focus may be on, the page would open unseen.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusedLink().isEmpty()) return true;
  // Escape never reaches the page (whose scripts never run, so nothing in
  // it wants the key): it goes up at once, where it gives the list the
  // keyboard, rather than after the engine has looked at it and maybe kept it.
  if (key != Qt::Key_Escape) return QQuickItem::eventFilter(watched, event);
  passUp(static_cast<QKeyEvent*>(event));
  return true;
}

void MessageWebHost::passUp(QKeyEvent* event) {
  // While the view has the keyboard, a key reaches this item only when its
  // page left it alone: the window gave it to the view, which took it.
  // Any other key is on its way up already.
  event->ignore();
  if (!viewFocused_) return;
  for (QQuickItem* item = parentItem(); item && !event->isAccepted(); item = item->parentItem()) {
    event->accept();
    QCoreApplication::sendEvent(item, event);
  }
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
  const QString ring = focusColor_.isValid() ? focusColor_.name() : MessageWebPage::colors(onPaper_, dark_).link;
  const QString key = MessageWebPage::pageKey(html_, allowsRemoteContent_, onPaper_, dark_, ring);
  if (key == loaded_) return;
  // A view keeps the profile it was made with; within one, the next page
  // starts afresh (content, script world, scroll), all but the zoom.
  if (!view_ || viewAllowsRemoteContent_ != allowsRemoteContent_) {
    delete view_;
    viewFocused_ = false;
    if (!attachView(allowsRemoteContent_)) return;  // nothing loads; tried again on the next change
  } else {
    view_->setProperty("zoomFactor", 1.0);
  }
  loaded_ = key;
  WebEngineModule* web = WebEngineModule::shared();  // loaded: the view came from it
  const QUrl previous = shown_;
  shown_ = web->publishPage(MessageWebPage::page(html_, onPaper_, dark_, ring));
  expected_ = shown_;
  readyTimerStarted_ = false;
  setFocusReport({});  // until the new page says what it has
  if (!previous.isEmpty()) web->withdrawPage(previous);
  view_->setProperty("url", shown_);
  Q_EMIT pageUrlChanged();
  QTimer::singleShot(kGiveUpMs, this, [this, page = shown_] {
    if (page == shown_) setReady(true);
  });
}

bool MessageWebHost::attachView(bool allowsRemoteContent) {
  WebEngineModule* web = WebEngineModule::shared();
  if (!web) return false;
  const WebEngineModule::MessageView view = web->takeMessageView(allowsRemoteContent);
  if (!view.item) return false;
  view.item->setParent(this);
  view.item->setParentItem(this);
  view.item->setSize(size());
  // Out of the Tab chain itself: a page takes every key it is given, Tab
  // included, and with no link to go to would keep the keyboard. The gates
  // around it let Tab in at a link and out past either end instead. A click
  // still gives it the keyboard, for copying what it selected.
  view.item->setActiveFocusOnTab(false);
  // Nor the item inside it that takes the keys for the page, which the
  // engine makes (again, after a renderer crash) in the Tab chain.
  auto keepOut = [this, view = view.item] {
    for (QQuickItem* child : view->childItems()) {
      child->setActiveFocusOnTab(false);
      child->installEventFilter(this);  // for Escape, below
    }
  };
  keepOut();
  connect(view.item, &QQuickItem::childrenChanged, this, keepOut);
  head_->stackBefore(view.item);
  tail_->stackAfter(view.item);
  // By name: the bridge's class is the module's.
  connect(view.bridge, SIGNAL(posted(QJsonValue,QString)), this, SLOT(received(QJsonValue,QString)));
  connect(view.bridge, SIGNAL(focusPosted(QJsonValue,QString)), this, SLOT(focusReceived(QJsonValue,QString)));
  connect(view.item, &QQuickItem::activeFocusChanged, this, &MessageWebHost::viewFocusChanged);
  connect(view.bridge, SIGNAL(measuredValue(QJSValue)), this, SLOT(measured(QJSValue)));
  // The view is this item's child: it never calls back into a host that is gone.
  web->watchMessageView(view.item, {
      [this](const QUrl& url, bool isMainFrame, bool isLinkClick) { return navigationAllowed(url, isMainFrame, isLinkClick); },
      [this](const QUrl& url, bool succeeded, const QString& error) { pageLoaded(url, succeeded, error); },
  });
  connect(view.item, SIGNAL(newWindowAsked(QUrl,bool)), this, SLOT(newWindowRequested(QUrl,bool)));
  connect(view.item, SIGNAL(renderProcessTerminated(RenderProcessTerminationStatus,int)), this, SLOT(renderProcessTerminated()));
  view_ = view.item;
  bridge_ = view.bridge;
  viewAllowsRemoteContent_ = allowsRemoteContent;
  spareDue_ = true;
  return true;
}

// The view taken is replaced by a new spare once this page is ready, so
// that starting the next one does not slow this one down.
void MessageWebHost::keepSpareLater() {
  if (!std::exchange(spareDue_, false)) return;
  WebEngineModule* web = WebEngineModule::shared();  // loaded: a view came from it
  QQmlEngine* engine = web->viewEngine();
  if (!engine) return;  // the application is ending
  QTimer::singleShot(0, engine, [web, remote = viewAllowsRemoteContent_] { web->keepSpareMessageView(remote); });
}

bool MessageWebHost::navigationAllowed(const QUrl& url, bool isMainFrame, bool isLinkClick) {
  const auto decision = MessageWebRules::decide(url, isMainFrame, isLinkClick, expected_);
  if (decision == MessageWebRules::Navigation::allow) {
    expected_.clear();  // a second start of the same page is not ours
    return true;
  }
  if (decision == MessageWebRules::Navigation::openLink && MessageWebRules::opensExternally(url)) linkOpener()(url);
  return false;
}

void MessageWebHost::newWindowRequested(const QUrl& url, bool userInitiated) {
  // Never opened in a window: a link the user clicked goes to the opener
  // like any other, and one the page asked for by itself is dropped.
  if (userInitiated && MessageWebRules::opensExternally(url)) linkOpener()(url);
}

void MessageWebHost::pageLoaded(const QUrl& url, bool succeeded, const QString& error) {
  if (url != shown_) return;
  if (succeeded) {
    measureAfter(kFallbackMeasureMs);
  } else {
    log().error("Quillmere: message failed to load: %s", qPrintable(error));
  }
}

void MessageWebHost::renderProcessTerminated() {
  log().error("Quillmere: message failed to render: the page's process ended");
  setReady(true);  // shown at its current height rather than never
}

void MessageWebHost::received(const QJsonValue& message, const QString& page) {
  if (sender() != bridge_ || QUrl(page) != shown_) return;  // of a page or view already replaced
  const auto report = MessageWebRules::parseReport(message);
  if (!report) return;
  // The page's script has started: from now on it is shown within 500 ms.
  if (!readyTimerStarted_) {
    readyTimerStarted_ = true;
    measureAfter(kReadyAfterMs);
  }
  apply(report->height, report->ready);
}

void MessageWebHost::focusReceived(const QJsonValue& message, const QString& page) {
  if (sender() != bridge_ || QUrl(page) != shown_) return;  // of a page or view already replaced
  if (const auto report = MessageWebRules::parseFocusReport(message)) setFocusReport(*report);
}

void MessageWebHost::setFocusReport(const MessageWebRules::FocusReport& report) {
  const bool hadLinks = hasLinks();
  const QUrl before = focusedLink();
  const bool moved = report.focused != focus_.focused || report.top != focus_.top;
  focus_ = report;
  head_->setActiveFocusOnTab(hasLinks());
  tail_->setActiveFocusOnTab(hasLinks());
  if (hasLinks() != hadLinks) Q_EMIT hasLinksChanged();
  if (focusedLink() != before) Q_EMIT focusedLinkChanged();
  if (moved) revealFocusedLink();
}

void MessageWebHost::viewFocusChanged() {
  const QUrl before = focusedLink();
  viewFocused_ = view_ && view_->hasActiveFocus();
  if (focusedLink() == before) return;
  Q_EMIT focusedLinkChanged();
  revealFocusedLink();
}

void MessageWebHost::revealFocusedLink() {
  if (focusedLink().isEmpty()) return;
  ScrollReveal::reveal(this, QRectF(0, focus_.top, width(), focus_.bottom - focus_.top));
}

void MessageWebHost::apply(double height, bool ready) {
  const auto update = MessageWebRules::apply(pageHeight_, ready_, height, ready);
  if (update.height) setPageHeight(*update.height);
  if (update.becomesReady) setReady(true);
}

void MessageWebHost::measureAfter(int milliseconds) {
  QTimer::singleShot(milliseconds, this, [this, page = shown_] {
    if (page != shown_ || ready_ || !view_ || !bridge_) return;
    // The view's engine: the answer comes back through it.
    QJSEngine* engine = qmlEngine(view_);
    if (!engine) return;
    measuring_ = page;
    QJSEngine::setObjectOwnership(bridge_, QJSEngine::CppOwnership);
    const QJSValue callback = engine->newQObject(bridge_).property(QStringLiteral("measured"));
    WebEngineModule::shared()->measureMessageView(view_, callback);
  });
}

void MessageWebHost::measured(const QJSValue& value) {
  if (measuring_ != shown_) return;  // of the page before
  if (value.isNumber()) {
    apply(value.toNumber(), true);
  } else {
    setReady(true);  // shown with its current height rather than never
  }
}

void MessageWebHost::prewarm() {
  // Each step holds the main thread for a few hundred milliseconds (loading
  // the engine, its profile with the first view, the second view): in turns
  // of their own, a key pressed meanwhile (Ctrl+Q) waits for one of them,
  // not for all three.
  QObject* application = QCoreApplication::instance();
  QTimer::singleShot(0, application, [application] {
    WebEngineModule* web = WebEngineModule::shared();
    if (!web) return;
    QTimer::singleShot(0, application, [application, web] {
      web->keepSpareMessageView(false);
      QTimer::singleShot(0, application, [web] { web->keepSpareMessageView(true); });
    });
  });
}

}  // namespace quillmere
