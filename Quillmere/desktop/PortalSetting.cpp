#include "desktop/PortalSetting.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "desktop/Portal.h"

namespace quillmere {
namespace {

constexpr const char* kInterface = "org.freedesktop.portal.Settings";

// Read() wraps the value in one variant more than ReadOne() and the signal
// do; peel every layer.
QVariant unwrapped(QVariant value) {
  while (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value;
}

}  // namespace

PortalSetting::PortalSetting(const QDBusConnection& bus, QString group, QString key, QObject* parent)
    : QObject(parent), bus_(bus), group_(std::move(group)), key_(std::move(key)) {
  if (!bus_.isConnected()) return;
  // The slot takes the whole message: QtDBus matches typed slot arguments
  // only once its own types are registered, which is not certain this early.
  bus_.connect(portal::kService, portal::kPath, kInterface, "SettingChanged", this,
               SLOT(settingChanged(QDBusMessage)));
  read("ReadOne");
}

// ReadOne came with version 2 of the interface; older portals have only Read.
void PortalSetting::read(const char* method) {
  QDBusMessage call = QDBusMessage::createMethodCall(portal::kService, portal::kPath, kInterface, method);
  call << group_ << key_;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  const bool first = qstrcmp(method, "ReadOne") == 0;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, first](QDBusPendingCallWatcher* pending) {
    pending->deleteLater();
    QDBusPendingReply<QDBusVariant> reply = *pending;
    if (!reply.isError()) {
      take(reply.argumentAt(0));
    } else if (first && reply.error().type() == QDBusError::UnknownMethod) {
      read("Read");
    }
  });
}

void PortalSetting::settingChanged(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (arguments.size() == 3 && arguments[0].toString() == group_ && arguments[1].toString() == key_)
    take(arguments[2]);
}

void PortalSetting::take(const QVariant& value) {
  QVariant plain = unwrapped(value);
  if (plain.metaType() == value_.metaType() && plain == value_) return;
  value_ = std::move(plain);
  Q_EMIT changed();
}

}  // namespace quillmere
