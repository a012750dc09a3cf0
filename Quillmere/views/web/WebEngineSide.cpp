/*
 * Carries out the application's requests to the web engine by passing them to MessageWebViews,
 * MessagePageScheme, MessageWebEngine and MicrosoftSignInWeb. One Side serves the whole process;
 * the first call of webEngineSide() builds it and registers both URL schemes, so that call must
 * come before the engine starts. Page events take the other way: a PageWatcher on the view turns
 * the engine's signals into URLs, flags and strings for the caller's PageEvents.
 */
#include "views/web/WebEngineSide.h"

#include <QJSValue>
#include <QPointer>
#include <QQuickItem>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>

#include <utility>

#include "models/reader/MessageWebPage.h"
#include "views/web/MessageHeightBridge.h"
#include "views/web/MessageWebEngine.h"
#include "views/web/MessageWebViews.h"
#include "views/web/MicrosoftSignInWeb.h"

namespace quillmere {
namespace {

// Passes a message view's navigations and loads on, as plain values, for
// as long as the view lives (it is the view's child).
class PageWatcher : public QObject {
  Q_OBJECT

 public:
  // The view is known only as a QQuickItem, so its signals are connected by name: a signature that
  // doesn't match shows up only at run time, as a warning.
  PageWatcher(QQuickItem* view, WebEngineModule::PageEvents events) : QObject(view), events_(std::move(events)) {
    // Direct: the decision must be made before the signal returns.
    connect(view, SIGNAL(navigationRequested(QWebEngineNavigationRequest*)), this,
            SLOT(navigationRequested(QWebEngineNavigationRequest*)), Qt::DirectConnection);
    connect(view, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this, SLOT(loadingChanged(QWebEngineLoadingInfo)));
  }

 private Q_SLOTS:
  void navigationRequested(QWebEngineNavigationRequest* request) {
    const bool linkClick = request->navigationType() == QWebEngineNavigationRequest::LinkClickedNavigation;
    // Without a navigation handler every request is rejected.
    if (events_.navigation && events_.navigation(request->url(), request->isMainFrame(), linkClick)) {
      request->accept();
    } else {
      request->reject();
    }
  }

  // Only success and failure are passed on; a load that starts or is stopped reports nothing.
  void loadingChanged(const QWebEngineLoadingInfo& info) {
    if (!events_.loaded) return;
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        events_.loaded(info.url(), true, {});
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        events_.loaded(info.url(), false, info.errorString());
        break;
      default:
        break;
    }
  }

 private:
  const WebEngineModule::PageEvents events_;
};

class Side : public WebEngineModule {
 public:
  Side() {
    MessageWebEngine::registerScheme();
    MicrosoftSignInWeb::registerScheme();
  }

  MessageView takeMessageView(bool allowsRemoteContent) override {
    const MessageWebViews::View view = MessageWebViews::take(allowsRemoteContent);
    return {view.item, view.bridge};
  }

  void keepSpareMessageView(bool allowsRemoteContent) override { MessageWebViews::keepSpare(allowsRemoteContent); }

  // Not a leak: the view owns its watcher. Watch a view once, as an earlier watcher would stay
  // connected beside the new one.
  void watchMessageView(QQuickItem* view, PageEvents events) override { new PageWatcher(view, std::move(events)); }

  // The method is looked up by name at run time, so the argument types must match its signature
  // exactly. The application world keeps the script's variables apart from those of the page's own
  // scripts.
  void measureMessageView(QQuickItem* view, const QJSValue& callback) override {
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, MessageWebPage::measureScript()),
                              Q_ARG(quint32, quint32(QWebEngineScript::ApplicationWorld)), Q_ARG(QJSValue, callback));
  }

  QUrl publishPage(const QString& page) override { return MessagePageScheme::shared().publish(page); }

  void withdrawPage(const QUrl& url) override { MessagePageScheme::shared().withdraw(url); }

  QQmlEngine* viewEngine() override { return MessageWebEngine::viewEngine(); }

  std::unique_ptr<SignInWebWindow> openSignInWindow(QQmlEngine* engine, const QUrl& url, const QString& callbackScheme,
                                                    SignInWebWindow::Completion completion) override {
    return MicrosoftSignInWeb::open(engine, url, callbackScheme, std::move(completion));
  }
};

}  // namespace

WebEngineModule& webEngineSide() {
  static Side side;
  return side;
}

}  // namespace quillmere

#include "WebEngineSide.moc"
