/*
 * Copies the application model's scheduled and failed messages into two record lists, and passes a
 * card's buttons back to that model. Either list's change signal runs refresh(), which rebuilds
 * both. Edit, remove and retry share item(), which finds the message by id in the current lists,
 * so a click on a row that has gone does nothing.
 */
#include "models/sidebar/OutboxCardsModel.h"

#include <QVariantMap>

#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"

namespace quillmere {

namespace {

QString subjectText(const OutgoingMessage& message) {
  return message.subject.empty() ? QStringLiteral("(no subject)") : QString::fromStdString(message.subject);
}

}  // namespace

// No refresh() is needed, as both lists are empty without an application model.
OutboxCardsModel::OutboxCardsModel(QObject* parent) : QObject(parent) {}

OutboxCardsModel::OutboxCardsModel(AppModel* app, QObject* parent) : QObject(parent) { setApp(app); }

void OutboxCardsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    connect(app_, &AppModel::scheduledChanged, this, &OutboxCardsModel::refresh);
    connect(app_, &AppModel::failedSendsChanged, this, &OutboxCardsModel::refresh);
  }
  Q_EMIT appChanged();
  refresh();
}

void OutboxCardsModel::refresh() {
  QVariantList scheduled, failed;
  if (app_) {
    // Read once, so every row is worded against the same moment. The text then stands until the
    // next refresh(), as no timer renews it.
    const Date now = app_->now();
    const Calendar calendar = app_->calendar();
    for (const auto& item : app_->scheduled()) {
      scheduled.append(QVariantMap{{QStringLiteral("id"), static_cast<qint64>(item.id)},
                                   {QStringLiteral("subject"), subjectText(item.message)},
                                   {QStringLiteral("detail"), QString::fromStdString(formatTimestamp(item.sendAt, now, calendar))}});
    }
    for (const auto& item : app_->failedSends()) {
      failed.append(QVariantMap{{QStringLiteral("id"), static_cast<qint64>(item.id)},
                                {QStringLiteral("subject"), subjectText(item.message)},
                                {QStringLiteral("detail"), QString::fromStdString(item.error)}});
    }
  }
  // Each card signals for itself, and only when setRecords() returns true.
  if (scheduled_->setRecords(scheduled)) Q_EMIT scheduledChanged();
  if (failed_->setRecords(failed)) Q_EMIT failedChanged();
}

// The result points into the application model's own list, so use it at once and do not keep it. A
// hit also means that app_ is set.
const OutboxItem* OutboxCardsModel::item(qint64 id) const {
  if (!app_) return nullptr;
  for (const auto* list : {&app_->scheduled(), &app_->failedSends()})
    for (const auto& item : *list)
      if (item.id == id) return &item;
  return nullptr;
}

void OutboxCardsModel::edit(qint64 id) {
  if (const OutboxItem* found = item(id)) app_->editOutgoing(*found);
}

void OutboxCardsModel::remove(qint64 id) {
  if (item(id)) app_->removeOutgoing(id);
}

void OutboxCardsModel::retry(qint64 id) {
  if (const OutboxItem* found = item(id)) app_->retrySend(*found);
}

AppModel* OutboxCardsModel::app() const { return app_; }

}  // namespace quillmere
