#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace quillmere {

// One call of a desktop portal method that answers later: the portal
// returns a request object and reports the user's answer by its Response
// signal. The signal is followed at the path the portal will choose before
// the call goes out, so an early answer is not missed, and also at the path
// the portal returns when an older portal chooses another. Main thread only.
class PortalRequest : public QObject {
  Q_OBJECT
 public:
  // The portal's response codes.
  static constexpr uint kSuccess = 0;
  static constexpr uint kCancelled = 1;
  static constexpr uint kOther = 2;

  // Called once with the response code and its results; kOther with no
  // results when the call itself failed (no portal, for one).
  using Answer = std::function<void(uint response, const QVariantMap& results)>;

  // Calls `method` of the portal's `interface` with `arguments` followed by
  // `options` (a handle_token added). The request belongs to `parent`:
  // deleting either before the answer drops it. The request deletes itself
  // once it has answered.
  static PortalRequest* start(const QDBusConnection& bus, const QString& interface, const QString& method,
                              const QVariantList& arguments, QVariantMap options, Answer answer, QObject* parent);

 private Q_SLOTS:
  void responded(const QDBusMessage& message);

 private:
  PortalRequest(const QDBusConnection& bus, Answer answer, QObject* parent);
  void listen(const QString& path);
  void finish(uint response, const QVariantMap& results);

  QDBusConnection bus_;
  Answer answer_;
  QStringList paths_;  // the request paths listened to
};

}  // namespace quillmere
