#include "tests/support/qt/FakeTrayHost.h"

#include <QDBusMessage>
#include <QMutexLocker>

namespace quillmere::testing {

namespace {

constexpr char kConnectionName[] = "quillmere-fake-tray-host";
constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

}  // namespace

QStringList FakeTrayWatcher::registeredItems() const {
  QMutexLocker lock(&mutex_);
  return items_;
}

void FakeTrayWatcher::RegisterStatusNotifierItem(const QString& service) {
  QMutexLocker lock(&mutex_);
  if (!items_.contains(service)) items_.append(service);
}

FakeTrayHost::FakeTrayHost()
    : watcher_(std::make_unique<FakeTrayWatcher>()),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kConnectionName))) {
  ready_ = connection_.isConnected() &&
           connection_.registerObject(QLatin1String(kWatcherPath), watcher_.get(),
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
           connection_.registerService(QLatin1String(kWatcherService));
  // Calls to the watcher are delivered on its thread, whichever thread waits
  // for them. Moved once registered: the registration gives it children,
  // which go along.
  thread_.setObjectName(QStringLiteral("fake tray"));
  thread_.start();
  watcher_->moveToThread(&thread_);
}

FakeTrayHost::~FakeTrayHost() {
  connection_.unregisterService(QLatin1String(kWatcherService));
  connection_.unregisterObject(QLatin1String(kWatcherPath));
  QDBusConnection::disconnectFromBus(QLatin1String(kConnectionName));
  thread_.quit();
  thread_.wait();
}

void FakeTrayHost::click(QPoint at) {
  const QStringList registered = items();
  if (registered.isEmpty()) return;
  QDBusMessage activate = QDBusMessage::createMethodCall(registered.last(), QStringLiteral("/StatusNotifierItem"),
                                                         QStringLiteral("org.kde.StatusNotifierItem"),
                                                         QStringLiteral("Activate"));
  activate << at.x() << at.y();
  // The item answers on the thread that runs the application: a blocking
  // call from there would wait for itself.
  connection_.send(activate);
}

}  // namespace quillmere::testing
