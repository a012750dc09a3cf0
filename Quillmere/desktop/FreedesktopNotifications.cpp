#include "desktop/FreedesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QVariantMap>

namespace quillmere {

namespace {

const QString kInterface = QString::fromLatin1(FreedesktopNotifications::kService);

QDBusMessage call(const char* method) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(FreedesktopNotifications::kService),
                                        QString::fromLatin1(FreedesktopNotifications::kPath), kInterface,
                                        QString::fromLatin1(method));
}

QString text(const std::string& value) { return QString::fromStdString(value); }

bool applicationIsActive() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return gui && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, std::function<bool()> isActive,
                                                   QObject* parent)
    : QObject(parent), bus_(std::move(bus)), isActive_(isActive ? std::move(isActive) : applicationIsActive) {
  if (!bus_.isConnected()) return;
  const QString service = QString::fromLatin1(kService), path = QString::fromLatin1(kPath);
  bus_.connect(service, path, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(actionInvoked(uint, QString)));
  bus_.connect(service, path, kInterface, QStringLiteral("ActivationToken"), this,
               SLOT(activationToken(uint, QString)));
  bus_.connect(service, path, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(notificationClosed(uint, uint)));

  // A subject or a snippet is the sender's text: with body markup a "<" in
  // it could make the server drop the whole body, or show a link.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call("GetCapabilities")), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    QDBusPendingReply<QStringList> reply = *watcher;
    if (!reply.isError()) bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
    watcher->deleteLater();
  });
}

void FreedesktopNotifications::setCategories(std::vector<NotificationCategory> categories) {
  categories_ = std::move(categories);
}

void FreedesktopNotifications::setResponseHandler(ResponseHandler handler) { handler_ = std::move(handler); }

void FreedesktopNotifications::add(const NotificationRequest& request) {
  if (!bus_.isConnected() || (isActive_() && !request.whileActive)) return;

  QStringList actions;
  for (const auto& category : categories_) {
    if (category.identifier != request.categoryIdentifier) continue;
    for (const auto& action : category.actions) actions << text(action.identifier) << text(action.title);
  }
  actions << QString::fromLatin1(kDefaultAction) << QStringLiteral("Open");

  QString body = text(request.subtitle);
  if (!request.body.empty()) body += QLatin1Char('\n') + text(request.body);
  if (bodyMarkup_) body = body.toHtmlEscaped();

  QVariantMap hints{
      {QStringLiteral("category"), request.categoryIdentifier == "followup" ? QStringLiteral("email")
                                                                            : QStringLiteral("email.arrived")},
      {QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry)},
  };
  if (request.sound) hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-email"));
  auto existing = serverIDs_.find(request.identifier);
  uint replaces = existing == serverIDs_.end() ? 0 : existing->second;

  auto message = call("Notify");
  message << QStringLiteral("Quillmere") << replaces << QString::fromLatin1(kDesktopEntry) << text(request.title)
          << body << actions << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, identifier = request.identifier, userInfo = request.userInfo] {
            QDBusPendingReply<uint> reply = *watcher;
            watcher->deleteLater();
            if (reply.isError()) return;
            uint id = reply.value();
            auto previous = serverIDs_.find(identifier);
            if (previous != serverIDs_.end() && previous->second != id) forget(previous->second);
            serverIDs_[identifier] = id;
            shown_[id] = Shown{identifier, userInfo, {}};
          });
}

NotificationAuthorization FreedesktopNotifications::authorization() const {
  if (!bus_.isConnected() || !bus_.interface()) return NotificationAuthorization::notDetermined;
  return bus_.interface()->isServiceRegistered(QString::fromLatin1(kService)).value()
             ? NotificationAuthorization::authorized
             : NotificationAuthorization::notDetermined;
}

void FreedesktopNotifications::activationToken(uint id, const QString& token) {
  auto found = shown_.find(id);
  if (found != shown_.end()) found->second.token = token.toStdString();
}

void FreedesktopNotifications::actionInvoked(uint id, const QString& action) {
  auto found = shown_.find(id);
  if (found == shown_.end() || !handler_) return;
  NotificationResponse response{action.toStdString(), found->second.userInfo, found->second.token};
  // Qt's Wayland integration hands this token to the compositor when a
  // window next asks to be activated, which is what the click is for.
  if (response.actionIdentifier == kDefaultAction && !response.activationToken.empty())
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(response.activationToken));
  handler_(response);
}

void FreedesktopNotifications::notificationClosed(uint id, uint) { forget(id); }

void FreedesktopNotifications::forget(uint id) {
  auto found = shown_.find(id);
  if (found == shown_.end()) return;
  auto mapped = serverIDs_.find(found->second.identifier);
  if (mapped != serverIDs_.end() && mapped->second == id) serverIDs_.erase(mapped);
  shown_.erase(found);
}

}  // namespace quillmere
