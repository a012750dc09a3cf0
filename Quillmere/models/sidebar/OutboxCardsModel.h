#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "models/base/RecordListModel.h"
#include "store/OutboxItem.h"

namespace quillmere {

class AppModel;

// The sidebar's two outbox cards: the messages scheduled for later
// ("Scheduled": Edit, Cancel) and those whose sending failed ("Not sent":
// Try again, Edit, Discard), from AppModel::scheduled and
// AppModel::failedSends. Rows are records (by id) of id, subject ("(no subject)" when
// empty) and detail (the due time for scheduled rows, the error text for
// failed ones).
//
// Cancel and Discard remove the item from the outbox directly, with no
// toast, undo or nudge: the row goes with the next snapshot, and an item
// the engine is already sending simply stays. Main thread only; the
// application model must outlive it.
class OutboxCardsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::RecordListModel* scheduled READ scheduledModel CONSTANT)
  Q_PROPERTY(quillmere::RecordListModel* failed READ failedModel CONSTANT)

 public:
  explicit OutboxCardsModel(QObject* parent = nullptr);
  explicit OutboxCardsModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  RecordListModel* scheduledModel() const { return scheduled_; }
  RecordListModel* failedModel() const { return failed_; }
  QVariantList scheduled() const { return scheduled_->records(); }
  QVariantList failed() const { return failed_->records(); }

  // By outbox id; an id in neither list does nothing.
  Q_INVOKABLE void edit(qint64 id);
  // Cancel (scheduled) and Discard (failed).
  Q_INVOKABLE void remove(qint64 id);
  // Clears the error (a store error is ignored) and asks the engine, when
  // there is one, to send the account's outbox now.
  Q_INVOKABLE void retry(qint64 id);

 Q_SIGNALS:
  void appChanged();
  void scheduledChanged();
  void failedChanged();

 private:
  void refresh();
  const OutboxItem* item(qint64 id) const;

  QPointer<AppModel> app_;
  RecordListModel* scheduled_ = new RecordListModel({"id", "subject", "detail"}, QStringLiteral("id"), this);
  RecordListModel* failed_ = new RecordListModel({"id", "subject", "detail"}, QStringLiteral("id"), this);
};

}  // namespace quillmere
