#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace quillmere::testing {

// The watcher of the desktop's tray (org.kde.StatusNotifierWatcher, the
// StatusNotifierItem protocol that KDE's panel and GNOME's AppIndicator
// extension speak), with a host registered: Qt puts a QSystemTrayIcon there.
// It answers on a thread of its own, since Qt asks it questions that block
// the thread they come from.
class FakeTrayWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

 public:
  bool isHostRegistered() const { return true; }
  int protocolVersion() const { return 0; }
  // The items' services, oldest first. Any thread.
  QStringList registeredItems() const;

 public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString& service);
  void RegisterStatusNotifierHost(const QString&) {}

 private:
  mutable QMutex mutex_;
  QStringList items_;  // guarded by mutex_
};

// A tray on the session bus for the life of the object: the watcher above,
// and the panel's side of a click on an item. Made and used on the main
// thread, before the first QSystemTrayIcon asks whether there is a tray
// (Qt asks once per process).
class FakeTrayHost {
 public:
  FakeTrayHost();
  ~FakeTrayHost();
  FakeTrayHost(const FakeTrayHost&) = delete;
  FakeTrayHost& operator=(const FakeTrayHost&) = delete;

  // Whether the watcher holds its name on the bus.
  bool ready() const { return ready_; }
  // The items registered so far.
  QStringList items() const { return watcher_->registeredItems(); }
  // What the panel does when the person clicks the last item registered:
  // asks it to activate, at `at` on the screen. Does not wait for it.
  void click(QPoint at);

 private:
  QThread thread_;
  std::unique_ptr<FakeTrayWatcher> watcher_;
  QDBusConnection connection_;
  bool ready_ = false;
};

}  // namespace quillmere::testing
