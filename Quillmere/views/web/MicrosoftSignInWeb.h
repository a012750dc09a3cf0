#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

#include "models/setup/MicrosoftSignIn.h"

class QQmlEngine;
class QQuickWebEngineProfile;

namespace quillmere {

// The web engine's side of Microsoft sign-in: the callback scheme and the
// window MicrosoftSignIn opens. Main thread only.
namespace MicrosoftSignInWeb {

// The callback scheme as the web engine knows it: lower case.
QString callbackScheme();

// Registers the callback scheme with the web engine; once, before the
// engine starts (its first profile or view).
void registerScheme();

// A window for `url` in a new private profile, catching `callbackScheme`.
std::unique_ptr<SignInWebWindow> open(QQmlEngine* engine, const QUrl& url, const QString& callbackScheme,
                                      SignInWebWindow::Completion completion);

}  // namespace MicrosoftSignInWeb

// Catches the redirect to the application's callback: a URL whose scheme
// is the callback scheme in any letter case and whose rest is "//auth" with
// an optional query is handed over; every request fails, so the page goes
// no further. Installed on one sign-in's profile.
class SignInCallbackScheme : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  SignInCallbackScheme(QString callbackScheme, QObject* parent) : QWebEngineUrlSchemeHandler(parent), scheme_(std::move(callbackScheme)) {}

  // Whether `url` is the callback.
  static bool isCallback(const QUrl& url, const QString& callbackScheme);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 Q_SIGNALS:
  void callback(const QUrl& url);

 private:
  QString scheme_;
};

// The sign-in window (MicrosoftSignInWindow.qml): transient for the focused
// window, else the first visible one, else on its own.
class WebSignInWindow : public QObject, public SignInWebWindow {
  Q_OBJECT

 public:
  WebSignInWindow(QQmlEngine* engine, QUrl url, QString callbackScheme, Completion completion);
  ~WebSignInWindow() override;

  bool start() override;
  void cancel() override;

  // The window while it is shown, for tests and the tour.
  QQuickWindow* window() const { return window_; }

 private Q_SLOTS:
  // The user closed the window.
  void windowClosing();

 private:
  void end(const Outcome& outcome);
  void close();

  QPointer<QQmlEngine> engine_;
  QUrl url_;
  QString callbackScheme_;
  Completion completion_;
  QPointer<QQuickWindow> window_;
  bool ended_ = false;
};

}  // namespace quillmere
