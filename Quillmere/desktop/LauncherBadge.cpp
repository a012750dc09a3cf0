#include "desktop/LauncherBadge.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace quillmere {

LauncherBadge::LauncherBadge(QDBusConnection bus) : bus_(std::move(bus)) {}

void LauncherBadge::setCount(long long count) {
  count = std::max(count, 0LL);
  if (announced_ == count || !bus_.isConnected()) return;
  auto signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface),
                                           QStringLiteral("Update"));
  QVariantMap properties{
      {QStringLiteral("count"), QVariant::fromValue<qlonglong>(count)},
      {QStringLiteral("count-visible"), count > 0},
  };
  signal << QString::fromLatin1(kApplicationURI) << properties;
  if (bus_.send(signal)) announced_ = count;
}

}  // namespace quillmere
