#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class QQmlEngine;
class QQuickWebEngineProfile;

namespace quillmere {

// What every message web view shares with the others for the life of the
// process: the scheme their pages are served from, and two off-the-record
// profiles, one that lets nothing load but our pages and data: URLs, and one
// that also lets remote content (http and https) load. Main thread only.
namespace MessageWebEngine {

// The scheme of built message pages: "quillmere-message://message/<n>".
// Every page has the same host, so a view moving from one page to the next
// stays on one site and keeps its renderer process.
inline constexpr char kScheme[] = "quillmere-message";

// Registers the scheme with the web engine; once, before the engine starts
// (its first profile or view).
void registerScheme();

// The shared profile for remote content allowed or not, created with its
// scheme handler and request interceptor on first use.
QQuickWebEngineProfile* profile(bool allowsRemoteContent);

// The engine the message web views are made in, whichever engine shows
// them: views made ahead of need belong to no window yet. Made before the
// profiles, so that the application releases its views before them.
QQmlEngine* viewEngine();

// The script that reports the page height, with the web channel's client
// library before it, for the application's script world of every view.
// Empty (no source) when the library is missing: then no page may load.
const QWebEngineScript& heightScript();

// The script that draws our placeholder for images that fail to load, for
// the application's script world of views that block remote content.
const QWebEngineScript& blockedImageScript();

}  // namespace MessageWebEngine

// Serves built pages under our scheme. A page is published before the view
// asks for it and withdrawn when the view moves on; an unknown page or any
// method but GET fails. Main thread only (Qt calls requestStarted there).
class MessagePageScheme : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

  // The process's handler, installed on both profiles.
  static MessagePageScheme& shared();

  // Stores the page and gives the URL that serves it.
  QUrl publish(const QString& page);
  void withdraw(const QUrl& url);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  QHash<QString, QByteArray> pages_;  // by path
  quint64 next_ = 1;
};

// Lets a message page load what remote content means, and nothing else:
// images, style sheets and fonts, from data: URLs and, with remote content
// allowed, over http and https. Media, plugins, frames, prefetches, pings
// and every other kind of load are refused whatever their scheme. Our
// scheme serves only whole pages: a page can't load another one (all share
// an origin) as a frame, image or style sheet.
class MessageRequestInterceptor : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  explicit MessageRequestInterceptor(bool allowsRemoteContent, QObject* parent = nullptr)
      : QWebEngineUrlRequestInterceptor(parent), allowsRemoteContent_(allowsRemoteContent) {}

  // Whether a request for this URL, loaded as `type`, may go out.
  static bool allows(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type, bool allowsRemoteContent);

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  const bool allowsRemoteContent_;
};

}  // namespace quillmere
