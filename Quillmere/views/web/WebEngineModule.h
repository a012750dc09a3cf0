#pragma once

#include <QJSValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "models/setup/MicrosoftSignIn.h"

class QObject;
class QQmlEngine;
class QQuickItem;

namespace quillmere {

// Qt WebEngine, and everything of ours that calls it, lives in a module of
// its own (libquillmere-web.so beside the executable), loaded the first time
// a message page, the warm-up or a sign-in window needs it: starting the
// application maps none of the engine's libraries and makes none of its
// contexts. This is what the rest of the application asks of it. Main
// thread only.
class WebEngineModule {
 public:
  // An engine view set up for message pages, with the object that receives
  // its page's reports (a child of the item, with the signals
  // posted(QJsonValue, QString), focusPosted(QJsonValue, QString) and
  // measuredValue(QJSValue)).
  struct MessageView {
    QQuickItem* item = nullptr;
    QObject* bridge = nullptr;
  };

  // What a message view tells the item that shows it. Called on the main
  // thread while the view lives.
  struct PageEvents {
    // Decides a navigation before the view goes on: true lets it load.
    std::function<bool(const QUrl& url, bool isMainFrame, bool isLinkClick)> navigation;
    // A page finished loading (`error` empty) or failed.
    std::function<void(const QUrl& url, bool succeeded, const QString& error)> loaded;
  };

  // The module's one entry, exported by the library under this name: the
  // module's side, set up with the application's log line writer (so that
  // its lines are redacted like every other).
  using LogWriter = void (*)(const char* category, const char* line);
  using Entry = WebEngineModule* (*)(LogWriter writer);
  static constexpr const char* kLibrary = "libquillmere-web.so";
  static constexpr const char* kEntry = "quillmere_web_engine_module";

  virtual ~WebEngineModule() = default;

  // The profile's spare view when there is one, else a new one (see
  // MessageWebViews); the caller owns it. A null item when none can be made.
  virtual MessageView takeMessageView(bool allowsRemoteContent) = 0;
  // Makes the profile's spare unless it has one.
  virtual void keepSpareMessageView(bool allowsRemoteContent) = 0;
  // Hands the view's navigations and loads to `events` from now on.
  virtual void watchMessageView(QQuickItem* view, PageEvents events) = 0;
  // Runs the page's measuring script in the view's application world;
  // `callback` gets the answer.
  virtual void measureMessageView(QQuickItem* view, const QJSValue& callback) = 0;
  // Serves `page` under the message scheme until withdrawn.
  virtual QUrl publishPage(const QString& page) = 0;
  virtual void withdrawPage(const QUrl& url) = 0;
  // The engine the message views are made in; null once the application ends.
  virtual QQmlEngine* viewEngine() = 0;
  // Microsoft's sign-in window in `engine` (see MicrosoftSignInWeb).
  virtual std::unique_ptr<SignInWebWindow> openSignInWindow(QQmlEngine* engine, const QUrl& url,
                                                            const QString& callbackScheme,
                                                            SignInWebWindow::Completion completion) = 0;

  // Call before the application object exists: the engine draws into Qt
  // Quick's OpenGL scene through contexts shared with it, which must be
  // chosen before the first window, however late the engine comes.
  static void prepareApplication();

  // The process's module: the one installed, else the library loaded on the
  // first call (only after prepareApplication()). Null, after logging why
  // once, when it can't be loaded.
  static WebEngineModule* shared();
  // Programs that link the module's side in install it before first use.
  static void install(WebEngineModule* module);
};

// Makes every standard MicrosoftSignIn open its window in `engine` (which
// must outlive the sign-ins) through the web engine module, loaded then.
void installSignInWindows(QQmlEngine* engine);

}  // namespace quillmere
