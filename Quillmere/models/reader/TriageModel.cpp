/*
 * Turns the application model's triage state into the figures and texts the bar and the done view
 * read. refresh() asks the counter for a new count while triaging, then calls show(), which is the
 * one place that sets left_ and progress_ and emits changed(). The counter's counted signal calls
 * show() again, so a count that arrives later replaces the earlier figure without another request.
 */
#include "models/reader/TriageModel.h"

#include <algorithm>

#include "models/app/AppModel.h"
#include "models/app/ListCount.h"

namespace quillmere {

TriageModel::TriageModel(QObject* parent) : QObject(parent) {}

void TriageModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // The old model and its counter are separate senders, so both must be cut off, or a replaced
  // model would keep driving this one.
  if (app_) disconnect(app_, nullptr, this, nullptr);
  if (counter_) disconnect(counter_, nullptr, this, nullptr);
  app_ = app;
  counter_ = app_ ? ListCounter::of(*app_) : nullptr;
  if (app_) {
    connect(counter_, &ListCounter::counted, this, &TriageModel::show);
    for (auto signal : {&AppModel::threadsChanged, &AppModel::triageStartCountChanged, &AppModel::isTriagingChanged})
      connect(app_, signal, this, &TriageModel::refresh);
  }
  Q_EMIT appChanged();
  refresh();
}

void TriageModel::refresh() {
  // The bar lives hidden under every conversation: the list is counted
  // only while triaging.
  if (app_ && app_->isTriaging()) counter_->count();
  // Shows the last known count at once; counted brings the new one.
  show();
}

void TriageModel::show() {
  const bool triaging = app_ && app_->isTriaging();
  left_ = triaging ? counter_->value() : 0;
  progress_ = triaging ? shareHandled(app_->triageStartCount(), left_) : 0;
  Q_EMIT changed();
}

// 0.6 gives 52.8 of 88, while shares below about 0.068 give the minimum, 6.
double TriageModel::fillWidth(double progress) { return std::max(progress * kTrackWidth, kMinimumFill); }

QString TriageModel::accessibleName() const { return QStringLiteral("Triage, %1 left").arg(left()); }

std::string TriageModel::doneTitle(bool listEmpty) { return listEmpty ? "That's everything" : "Nothing open"; }

std::string TriageModel::doneDetail(bool listEmpty, int startCount) {
  if (!listEmpty) return "Press J to keep going, or leave triage.";
  return "You went through " + std::to_string(startCount) + " conversation" + (startCount == 1 ? "" : "s") +
         ". Enjoy the quiet.";
}

QString TriageModel::doneDetail() const {
  // left() is also 0 outside triage, so before a first run this reads "0 conversations".
  return QString::fromStdString(doneDetail(left() == 0, app_ ? app_->triageStartCount() : 0));
}

QVariantList TriageModel::keys() const {
  QVariantList list;
  for (const auto& [key, label] : {std::pair{"E", "Archive"}, {"H", "Tomorrow"}, {"R", "Reply"}, {"J", "Skip"}})
    list.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("label"), QString::fromLatin1(label)}});
  return list;
}

void TriageModel::done() {
  if (app_) app_->setIsTriaging(false);
}

AppModel* TriageModel::app() const { return app_; }


}  // namespace quillmere
