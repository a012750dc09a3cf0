/*
 * Subscribes a slot to a D-Bus signal and appends each delivery to a list, which fills only while
 * events are processed.
 */
#include "tests/support/qt/FakeDock.h"

namespace quillmere::testing {

FakeDock::FakeDock(QDBusConnection bus) {
  listening_ = bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                           QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap)));
}

void FakeDock::update(const QString& uri, const QVariantMap& properties) { updates.push_back({uri, properties}); }

}  // namespace quillmere::testing
