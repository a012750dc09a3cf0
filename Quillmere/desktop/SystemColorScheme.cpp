#include "desktop/SystemColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quillmere {

namespace {
constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kGroup = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr uint kPrefersDark = 1;

// Read() wraps the value in one variant more than the signal does; peel
// every layer.
QVariant unwrapped(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value;
}
}  // namespace

PortalColorScheme::PortalColorScheme(const QDBusConnection& bus, QObject* parent) : SystemColorScheme(parent) {
  if (!bus.isConnected()) return;
  QDBusConnection connection = bus;
  // The slot takes the whole message: QtDBus matches typed slot arguments
  // only once its own types are registered, which is not certain this early.
  connection.connect(kService, kPath, kInterface, "SettingChanged", this, SLOT(settingChanged(QDBusMessage)));
  QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Read");
  read << QString(kGroup) << QString(kKey);
  auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    QDBusPendingReply<QDBusVariant> reply = *call;
    if (!reply.isError()) take(reply.argumentAt(0));
    call->deleteLater();
  });
}

void PortalColorScheme::settingChanged(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (arguments.size() == 3 && arguments[0].toString() == kGroup && arguments[1].toString() == kKey)
    take(arguments[2]);
}

void PortalColorScheme::take(const QVariant& value) {
  QVariant plain = unwrapped(value);
  bool ok = false;
  uint scheme = plain.toUInt(&ok);
  bool dark = ok && scheme == kPrefersDark;
  if (dark == dark_) return;
  dark_ = dark;
  Q_EMIT changed();
}

}  // namespace quillmere
