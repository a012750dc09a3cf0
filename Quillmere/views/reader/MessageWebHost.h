#pragma once

#include <QColor>
#include <QJSValue>
#include <QJsonValue>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "models/reader/MessageWebRules.h"

class QKeyEvent;

namespace quillmere {

class TabGate;

// The web engine side of the message web view (MessageWebView.qml): shows
// `html` as a cleaned, styled page in a child WebEngineView and reports the
// page's height and readiness. The page loads only when its key (HTML,
// switches, scheme) changes, in the same view while the profile stays. Page scripts never run; remote content loads
// only while `allowsRemoteContent` is set; every navigation but the page the
// view itself asked for is cancelled; link clicks go to the link opener and
// no window ever opens. Wheel events pass on to the items around it, so the
// reader scrolls and the page never does. The keyboard reaches the page's
// links by Tab from either side (two TabGates around the page, on while it
// has links): the first link by Tab, the last by Shift+Tab, and leaves
// after the last or before the first; the page rings the focused link in
// `focusColor` and the reader scrolls to it; Enter on it goes the way of a
// click. Keys the page leaves alone (Escape) go on to the items around
// it. The web engine comes from its
// module (WebEngineModule) when the first page loads; without it the page
// stays unloaded. Main thread only.
class MessageWebHost : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
  Q_PROPERTY(bool allowsRemoteContent READ allowsRemoteContent WRITE setAllowsRemoteContent NOTIFY allowsRemoteContentChanged)
  Q_PROPERTY(bool onPaper READ onPaper WRITE setOnPaper NOTIFY onPaperChanged)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  // The page height in points; the owner may set it back when it resets.
  Q_PROPERTY(qreal pageHeight READ pageHeight WRITE setPageHeight NOTIFY pageHeightChanged)
  // True once the page has laid out or measuring gave up; only the owner
  // sets it back to false.
  Q_PROPERTY(bool isReady READ isReady WRITE setReady NOTIFY isReadyChanged)
  // The URL of the page now in the view; empty until one loads.
  Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageUrlChanged)
  // The colour of the ring round the link the keyboard is on.
  Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor NOTIFY focusColorChanged)
  // Whether the page has links the keyboard can reach.
  Q_PROPERTY(bool hasLinks READ hasLinks NOTIFY hasLinksChanged)
  // The link the keyboard is on while the page has it; empty otherwise.
  Q_PROPERTY(QUrl focusedLink READ focusedLink NOTIFY focusedLinkChanged)
  // The page shows the keyboard's place itself (its ring round the focused
  // link): the window draws none round the page.
  Q_PROPERTY(bool drawsFocus READ drawsFocus NOTIFY focusedLinkChanged)

 public:
  explicit MessageWebHost(QQuickItem* parent = nullptr);
  ~MessageWebHost() override;

  QString html() const { return html_; }
  void setHtml(const QString& html);
  bool allowsRemoteContent() const { return allowsRemoteContent_; }
  void setAllowsRemoteContent(bool allows);
  bool onPaper() const { return onPaper_; }
  void setOnPaper(bool onPaper);
  bool dark() const { return dark_; }
  void setDark(bool dark);
  qreal pageHeight() const { return pageHeight_; }
  void setPageHeight(qreal height);
  bool isReady() const { return ready_; }
  void setReady(bool ready);
  QUrl pageUrl() const { return expected_.isEmpty() ? shown_ : expected_; }
  QColor focusColor() const { return focusColor_; }
  void setFocusColor(const QColor& color);
  bool hasLinks() const { return focus_.links > 0; }
  QUrl focusedLink() const;
  bool drawsFocus() const { return !focusedLink().isEmpty(); }

  // Where clicked http, https and mailto links go; the desktop's default
  // handler unless replaced (tests install their own). Process-wide.
  using LinkOpener = std::function<void(const QUrl&)>;
  static void setLinkOpener(LinkOpener opener);

  // Starts the web engine before the first message opens: a spare view in
  // each profile starts its renderer on an empty page, for the first
  // messages to take. Loads the engine's module when it isn't yet. Its
  // steps run in turns of the event loop that follow this call.
  static void prewarm();

  // The engine view (a WebEngineView), for tests; null until a page loads.
  QQuickItem* engineView() const { return view_; }

 Q_SIGNALS:
  void htmlChanged();
  void allowsRemoteContentChanged();
  void onPaperChanged();
  void darkChanged();
  void pageHeightChanged();
  void isReadyChanged();
  void pageUrlChanged();
  void focusColorChanged();
  void hasLinksChanged();
  void focusedLinkChanged();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private Q_SLOTS:
  void newWindowRequested(const QUrl& url, bool userInitiated);
  void renderProcessTerminated();
  void received(const QJsonValue& message, const QString& page);
  void focusReceived(const QJsonValue& message, const QString& page);
  void viewFocusChanged();
  void measured(const QJSValue& value);

 private:
  void scheduleLoad();
  void load();
  bool navigationAllowed(const QUrl& url, bool isMainFrame, bool isLinkClick);
  void pageLoaded(const QUrl& url, bool succeeded, const QString& error);
  bool attachView(bool allowsRemoteContent);
  void keepSpareLater();
  void apply(double height, bool ready);
  // Sets what the page last said of its links and focus, and what follows.
  void setFocusReport(const MessageWebRules::FocusReport& report);
  // Scrolls the reader to the link the keyboard is on, if any.
  void revealFocusedLink();
  // Keys the page's view left alone go up the items around it, as the
  // window delivers keys no item took.
  void passUp(QKeyEvent* event);
  // Unless the page is ready by then, measures it after the delay and marks
  // it ready (with its current height when measuring fails).
  void measureAfter(int milliseconds);

  QString html_;
  bool allowsRemoteContent_ = false;
  bool onPaper_ = false;
  bool dark_ = false;
  qreal pageHeight_ = 0;
  bool ready_ = false;

  bool loadScheduled_ = false;
  QString loaded_;           // the key of the page last handed to the view; "" at first
  QPointer<QQuickItem> view_;
  QPointer<QObject> bridge_;  // the view's height bridge, its child
  bool viewAllowsRemoteContent_ = false;  // the view's profile
  bool spareDue_ = false;                 // a spare is made once this page is ready
  bool readyTimerStarted_ = false;        // by the first report of the page
  QUrl measuring_;                        // the page last asked to measure itself
  QQuickItem* wheelPassthrough_ = nullptr;  // a child, over the view
  TabGate* head_ = nullptr;                 // children: the Tab stops just before
  TabGate* tail_ = nullptr;                 // and just after the view
  QColor focusColor_;
  MessageWebRules::FocusReport focus_;      // the last report of the page now shown
  bool viewFocused_ = false;                // the view has the keyboard
  QUrl expected_;            // the page asked for and not yet seen start
  QUrl shown_;               // the page last published, withdrawn when replaced
};

}  // namespace quillmere
