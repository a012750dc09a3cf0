#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/base/RecordListModel.h"
#include "store/Subscription.h"

namespace quillmere {

class AppModel;

// The subscriptions view: one row per mailing-list sender and account, in
// the order of AppModel::subscriptions (busiest first), the header's count
// and the unsubscribe confirmation. Rows are records (by id) of
//   id, name, email, title (the name, else the address), count ("N emails"),
//   unread ("· N unread", "" without unread mail), last ("· last <date>"),
//   unsubscribed (the id is in AppModel::unsubscribedSenders) and
//   canUnsubscribe (the sender offers a usable way to leave).
// Actions go to the application model, which reports them in toasts. Main
// thread only; the application model must outlive it.
class SubscriptionsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::RecordListModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY rowsChanged)
  Q_PROPERTY(bool isConfirming READ isConfirming NOTIFY confirmingChanged)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmingChanged)
  Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY confirmingChanged)

 public:
  explicit SubscriptionsModel(QObject* parent = nullptr);
  explicit SubscriptionsModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  RecordListModel* rowsModel() const { return rows_; }
  QVariantList rows() const { return rows_->records(); }
  // "N senders"; "" without any.
  QString subtitle() const;
  bool isConfirming() const { return confirming_.has_value(); }
  // "Unsubscribe from <name>?"; "" with nothing to confirm.
  QString confirmTitle() const;
  // "Quillmere asks <name> to stop sending to <address>."
  QString confirmMessage() const;

  // Reads the senders again (off the main thread).
  Q_INVOKABLE void refresh();
  // By row id; an id not listed does nothing.
  Q_INVOKABLE void show(const QString& id);
  Q_INVOKABLE void archiveAll(const QString& id);
  // Asks for confirmation; confirmUnsubscribe() carries it out, and
  // cancelUnsubscribe() (or dismissing the dialog) drops it.
  Q_INVOKABLE void requestUnsubscribe(const QString& id);
  Q_INVOKABLE void confirmUnsubscribe();
  Q_INVOKABLE void cancelUnsubscribe();

 Q_SIGNALS:
  void appChanged();
  void rowsChanged();
  void confirmingChanged();

 private:
  void refreshRows();
  std::optional<Subscription> subscription(const QString& id) const;

  QPointer<AppModel> app_;
  RecordListModel* rows_ = new RecordListModel(
      {"id", "name", "email", "title", "count", "unread", "last", "unsubscribed", "canUnsubscribe"}, QStringLiteral("id"),
      this);
  std::optional<Subscription> confirming_;
};

}  // namespace quillmere
