/*
 * Carries one portal call from sending to answer. start listens at the predicted path, sends the
 * call and adds the path from the reply if it differs; responded picks out the matching signal.
 * Failures and signals alike end in finish, which answers once and schedules the deletion. An
 * empty answer_ marks a request that is already finished.
 */
#include "desktop/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

#include "desktop/Portal.h"
#include "platform/Log.h"

namespace quillmere {
namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

const Log& portalLog() {
  static const Log log(kApplicationID, "portal");
  return log;
}

// The portal names a request after the caller's unique bus name (":1.42"
// becomes "1_42") and the caller's token.
QString requestPath(const QDBusConnection& bus, const QString& token) {
  QString sender = bus.baseService().mid(1).replace('.', '_');
  return QStringLiteral("%1/request/%2/%3").arg(portal::kPath, sender, token);
}

}  // namespace

PortalRequest::PortalRequest(const QDBusConnection& bus, Answer answer, QObject* parent)
    : QObject(parent), bus_(bus), answer_(std::move(answer)) {}

PortalRequest* PortalRequest::start(const QDBusConnection& bus, const QString& interface, const QString& method,
                                    const QVariantList& arguments, QVariantMap options, Answer answer,
                                    QObject* parent) {
  auto* request = new PortalRequest(bus, std::move(answer), parent);
  if (!bus.isConnected()) {
    portalLog().error("no session bus for %s", qPrintable(method));
    // Queued, so the answer does not run inside start, before the caller has the pointer. With the
    // request as context, deleting it first cancels the call.
    QMetaObject::invokeMethod(request, [request] { request->finish(kOther, {}); }, Qt::QueuedConnection);
    return request;
  }
  // A random token keeps the paths of requests on the same connection apart.
  const QString token = QStringLiteral("quillmere%1").arg(QRandomGenerator::global()->generate());
  options.insert("handle_token", token);
  request->listen(requestPath(bus, token));

  QDBusMessage call = QDBusMessage::createMethodCall(portal::kService, portal::kPath, interface, method);
  call.setArguments(QVariantList(arguments) << options);
  // No time-out: the call returns at once, but the portal may first start.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, -1), request);
  // The request is the context object and the watcher's parent, so the lambda cannot run once the
  // request is deleted.
  connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, method](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
      portalLog().error("%s failed: %s", qPrintable(method), qPrintable(reply.error().message()));
      request->finish(kOther, {});
    } else if (!request->paths_.contains(reply.value().path())) {
      request->listen(reply.value().path());
    }
  });
  return request;
}

void PortalRequest::listen(const QString& path) {
  paths_ << path;
  // The slot takes the whole message: the results are a{sv}, which QtDBus
  // hands over as an argument to be read rather than as a map.
  bus_.connect(portal::kService, path, kRequestInterface, "Response", this, SLOT(responded(QDBusMessage)));
}

void PortalRequest::responded(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  // A signal of another shape or path is ignored, and the request goes on waiting.
  if (arguments.size() != 2 || !paths_.contains(message.path())) return;
  bool ok = false;
  const uint response = arguments[0].toUInt(&ok);
  const auto results = qdbus_cast<QVariantMap>(arguments[1]);
  // A code that does not convert to a number is reported as kOther.
  finish(ok ? response : kOther, results);
}

void PortalRequest::finish(uint response, const QVariantMap& results) {
  if (!answer_) return;
  for (const QString& path : paths_) {
    bus_.disconnect(portal::kService, path, kRequestInterface, "Response", this, SLOT(responded(QDBusMessage)));
  }
  // The answer moves to a local and the member is cleared before the call, so a nested finish
  // returns at once. The callback may even delete the request, as nothing here touches a member
  // afterwards.
  Answer answer = std::move(answer_);
  answer_ = nullptr;
  deleteLater();
  answer(response, results);
}

}  // namespace quillmere
