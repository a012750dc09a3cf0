#pragma once

#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace quillmere::testing {

// Listens on a bus for the launcher-entry signal
// (com.canonical.Unity.LauncherEntry.Update) as a dock does, keeping every
// update in order. Main thread.
class FakeDock : public QObject {
  Q_OBJECT

 public:
  struct Update {
    QString uri;
    QVariantMap properties;
  };

  explicit FakeDock(QDBusConnection bus);
  bool isListening() const { return listening_; }

  std::vector<Update> updates;

 public Q_SLOTS:
  void update(const QString& uri, const QVariantMap& properties);

 private:
  bool listening_ = false;
};

}  // namespace quillmere::testing
