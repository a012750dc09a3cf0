/*
 * Turns the application model's mailing-list senders into display rows and passes the user's
 * choices back to it. Signals from the mailing lists lead to refreshRows, which rebuilds all rows.
 * Actions look their id up in the application model's current list, not in the rows. Unsubscribing
 * takes two steps, with a copy of the chosen sender held in `confirming_` between them.
 */
#include "models/list/SubscriptionsModel.h"

#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "text/Unsubscribe.h"

namespace quillmere {

namespace {

// Returns a reference into its argument, so the subscription must outlive the use of the name.
const std::string& displayName(const Subscription& subscription) {
  return subscription.name.empty() ? subscription.email : subscription.name;
}

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

SubscriptionsModel::SubscriptionsModel(QObject* parent) : QObject(parent) {}

SubscriptionsModel::SubscriptionsModel(AppModel* app, QObject* parent) : QObject(parent) { setApp(app); }

void SubscriptionsModel::setApp(AppModel* app) {
  // Setting the same model again must stop here, or each signal would be connected twice.
  if (app_ == app) return;
  // `app_` turns null by itself when the model is destroyed, and then there is nothing left to
  // disconnect.
  if (app_) disconnect(&app_->mailingLists(), nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    connect(&app_->mailingLists(), &MailingLists::subscriptionsChanged, this, &SubscriptionsModel::refreshRows);
    connect(&app_->mailingLists(), &MailingLists::unsubscribedSendersChanged, this, &SubscriptionsModel::refreshRows);
  }
  // The rows are renewed before the signal, so listeners find those of the new model, or none for
  // null.
  refreshRows();
  Q_EMIT appChanged();
}

QString SubscriptionsModel::subtitle() const {
  return rows_->count() == 0 ? QString() : QString::number(rows_->count()) + QStringLiteral(" senders");
}

QString SubscriptionsModel::confirmTitle() const {
  if (!confirming_) return {};
  return QStringLiteral("Unsubscribe from ") + text(displayName(*confirming_)) + QStringLiteral("?");
}

QString SubscriptionsModel::confirmMessage() const {
  const QString name = confirming_ ? text(displayName(*confirming_)) : QStringLiteral("the sender");
  const QString to = confirming_ && !confirming_->toEmail.empty() ? text(confirming_->toEmail) : QStringLiteral("you");
  return QStringLiteral("Quillmere asks ") + name + QStringLiteral(" to stop sending to ") + to + QStringLiteral(".");
}

void SubscriptionsModel::refresh() {
  if (app_) app_->loadSubscriptions();
}

void SubscriptionsModel::show(const QString& id) {
  // A match implies that `app_` is set, because the lookup finds nothing without it.
  if (auto found = subscription(id)) app_->showSenderMail(*found);
}

void SubscriptionsModel::archiveAll(const QString& id) {
  if (auto found = subscription(id)) app_->archiveSender(*found);
}

void SubscriptionsModel::requestUnsubscribe(const QString& id) {
  if (auto found = subscription(id)) {
    // Holds a copy, so a refreshed list cannot change what the dialog asks. A second request
    // replaces the first.
    confirming_ = std::move(found);
    Q_EMIT confirmingChanged();
  }
}

void SubscriptionsModel::confirmUnsubscribe() {
  if (!confirming_) return;
  // Copied first because cancelUnsubscribe() clears `confirming_`. The confirmation is thus closed
  // before the request goes out, and `chosen` keeps the name alive during the call.
  const Subscription chosen = *confirming_;
  cancelUnsubscribe();
  if (app_) app_->unsubscribe(chosen.listUnsubscribe, chosen.accountID, displayName(chosen), chosen.email);
}

void SubscriptionsModel::cancelUnsubscribe() {
  // Stays silent with nothing pending, so a dialog dismissed after confirming sends no second
  // signal.
  if (!confirming_) return;
  confirming_.reset();
  Q_EMIT confirmingChanged();
}

void SubscriptionsModel::refreshRows() {
  QVariantList rows;
  if (app_) {
    // Read once, so all rows are dated against the same moment.
    const Date now = app_->now();
    const Calendar calendar = app_->calendar();
    for (const auto& subscription : app_->subscriptions()) {
      // The same id keys the row, the unsubscribed check and later lookups. Counts become finished
      // text: 12 mails with 0 unread give "12 emails" and an empty unread part.
      const auto id = subscription.id();
      rows.push_back(QVariantMap{
          {QStringLiteral("id"), text(id)},
          {QStringLiteral("name"), text(subscription.name)},
          {QStringLiteral("email"), text(subscription.email)},
          {QStringLiteral("title"), text(displayName(subscription))},
          {QStringLiteral("count"), QString::number(subscription.count) + QStringLiteral(" emails")},
          // The parts of the detail line; the row sets one separator between
          // each two, so every "·" has the same room on both sides.
          {QStringLiteral("unread"), subscription.unread >= 1
                                         ? QString::number(subscription.unread) + QStringLiteral(" unread")
                                         : QString()},
          {QStringLiteral("last"), QStringLiteral("last ") + text(formatRowDate(subscription.latest, now, calendar))},
          {QStringLiteral("unsubscribed"), app_->unsubscribedSenders().contains(id)},
          {QStringLiteral("canUnsubscribe"), Unsubscribe::parse(subscription.listUnsubscribe).isAvailable()},
      });
    }
  }
  // `subtitle` is announced by this signal too, as it is computed from the row count.
  if (rows_->setRecords(rows)) Q_EMIT rowsChanged();
}

std::optional<Subscription> SubscriptionsModel::subscription(const QString& id) const {
  if (!app_) return std::nullopt;
  const auto key = id.toStdString();
  // Returns a copy, which stays valid if an action makes the application model replace its list.
  for (const auto& subscription : app_->subscriptions()) {
    if (subscription.id() == key) return subscription;
  }
  return std::nullopt;
}

AppModel* SubscriptionsModel::app() const { return app_; }

}  // namespace quillmere
