#include "models/reader/TodayModel.h"

#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "models/assistant/AnswerTexts.h"
#include "models/commands/Commands.h"
#include "models/reader/TodayTexts.h"

namespace quillmere {

namespace {

QVariantList texts(const std::vector<std::string>& values) {
  QVariantList list;
  for (const auto& value : values) list.append(QString::fromStdString(value));
  return list;
}

}  // namespace

QVariantMap TodayRow::toVariant() const {
  return {{QStringLiteral("id"), QString::fromStdString(thread.id())},
          {QStringLiteral("name"), QString::fromStdString(address.name)},
          {QStringLiteral("email"), QString::fromStdString(address.email)},
          {QStringLiteral("title"), QString::fromStdString(title)},
          {QStringLiteral("detail"), QString::fromStdString(detail)},
          {QStringLiteral("date"), QString::fromStdString(date)},
          {QStringLiteral("code"), QString::fromStdString(code)}};
}

QList<QByteArray> TodayRow::fields() { return {"id", "name", "email", "title", "detail", "date", "code"}; }

TodayModel::TodayModel(QObject* parent) : QObject(parent) {
  for (auto& list : lists_) list = new RecordListModel(TodayRow::fields(), QStringLiteral("id"), this);
  connect(this, &TodayModel::changed, this, &TodayModel::refreshLists);
}

void TodayModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  requestedKey_.reset();
  fadesIn_ = app_ && !app_->brief().isLoaded;
  if (app_) {
    for (auto signal : {&AppModel::briefChanged, &AppModel::threadsChanged, &AppModel::accountsChanged})
      connect(app_, signal, this, &TodayModel::changed);
    // The model's version rises only when the list changes; the brief also
    // reads the waiting list, the snoozes and the counts, so every applied
    // snapshot counts as new.
    connect(app_, &AppModel::snapshotApplied, this, [this] {
      ++snapshots_;
      refreshIfNeeded();
    });
    connect(app_, &AppModel::accountFilterChanged, this, &TodayModel::refreshIfNeeded);
  }
  Q_EMIT appChanged();
  Q_EMIT changed();
  refreshIfNeeded();
}

void TodayModel::setShown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  // Shown again, the screen asks afresh even when nothing changed meanwhile.
  if (!shown_) requestedKey_.reset();
  Q_EMIT shownChanged();
  if (shown_) Q_EMIT changed();  // the clock moved on while away
  refreshIfNeeded();
}

void TodayModel::refreshIfNeeded() {
  if (!app_ || !shown_) return;
  std::string key = std::to_string(app_->version()) + "." + std::to_string(snapshots_) + "|" +
                    app_->accountFilter().value_or("");
  if (requestedKey_ == key) return;
  requestedKey_ = std::move(key);
  app_->refreshBrief();
}

bool TodayModel::isLoaded() const { return app_ && app_->brief().isLoaded; }

std::string TodayModel::dateLine() const {
  return app_ ? TodayTexts::dateLine(app_->now(), app_->calendar()) : std::string();
}

std::string TodayModel::sentence() const {
  if (!app_) return {};
  const Brief& brief = app_->brief();
  return TodayTexts::briefSentence(brief.needsYouCount, brief.updatesCount);
}

std::vector<TodayRow> TodayModel::rows(Section section) const {
  std::vector<TodayRow> rows;
  if (!app_) return rows;
  const Brief& brief = app_->brief();
  const Date now = app_->now();
  const Calendar calendar = app_->calendar();
  auto row = [&](const ThreadSummary& thread, const Address& address, std::string code) {
    return TodayRow{thread,
                    address,
                    AnswerTexts::displayName(address),
                    AnswerTexts::subjectText(thread.subject),
                    formatListDate(thread.date, now, calendar),
                    std::move(code)};
  };
  switch (section) {
    case Section::codes:
      for (const auto& code : brief.codes) rows.push_back(row(code.thread, code.thread.sender, code.code));
      break;
    case Section::needsYou:
      for (const auto& thread : brief.needsYou) rows.push_back(row(thread, thread.sender, {}));
      break;
    case Section::waiting:
      // Whom the user waits on: the first recipient, else the sender.
      for (const auto& thread : brief.waiting) {
        auto recipients = thread.recipients();
        rows.push_back(row(thread, recipients.empty() ? thread.sender : recipients.front(), {}));
      }
      break;
  }
  return rows;
}

int TodayModel::needsYouCount() const { return app_ ? app_->brief().needsYouCount : 0; }
int TodayModel::waitingCount() const { return app_ ? app_->brief().waitingCount : 0; }

bool TodayModel::waitingSeeAll() const {
  return app_ && static_cast<int>(app_->brief().waiting.size()) < app_->brief().waitingCount;
}

std::optional<std::string> TodayModel::snoozeLine() const {
  if (!app_ || !app_->brief().nextSnooze) return std::nullopt;
  return TodayTexts::snoozeLine(*app_->brief().nextSnooze, app_->now(), app_->calendar());
}

std::optional<ThreadSummary> TodayModel::listed(const std::string& threadID) const {
  if (!app_) return std::nullopt;
  const Brief& brief = app_->brief();
  for (const auto& code : brief.codes)
    if (code.id() == threadID) return code.thread;
  for (const auto* list : {&brief.needsYou, &brief.waiting})
    for (const auto& thread : *list)
      if (thread.id() == threadID) return thread;
  return std::nullopt;
}

void TodayModel::startTriage() {
  if (app_) app_->startTriage();
}

void TodayModel::ask() {
  if (app_) app_->setShowsAssistant(true);
}

void TodayModel::open(const QString& threadID) {
  if (auto thread = listed(threadID.toStdString())) app_->open(*thread);
}

void TodayModel::copyCode(const QString& threadID) {
  if (!app_) return;
  for (const auto& code : app_->brief().codes)
    if (code.id() == threadID.toStdString())
      return Commands::run(*app_, CommandCall::copyCode(code.code), code.thread);
}

void TodayModel::seeAllWaiting() {
  if (app_) app_->setMailbox(Mailbox::waiting);
}

QString TodayModel::startTriageHelp() const { return QString::fromStdString(TodayTexts::startTriageHelp()); }
QString TodayModel::askHelp() const { return QString::fromStdString(TodayTexts::askHelp()); }

RecordListModel* TodayModel::model(Section section) const { return lists_[static_cast<size_t>(section)]; }

void TodayModel::refreshLists() {
  for (Section section : {Section::codes, Section::needsYou, Section::waiting}) {
    QVariantList records;
    for (const auto& row : rows(section)) records.append(row.toVariant());
    model(section)->setRecords(records);
  }
}

QVariantList TodayModel::hintItems() const {
  QVariantList list;
  for (const auto& hint : TodayTexts::hints())
    list.append(QVariantMap{{QStringLiteral("keys"), texts(hint.keys)},
                            {QStringLiteral("label"), QString::fromStdString(hint.label)}});
  return list;
}

AppModel* TodayModel::app() const { return app_; }

bool TodayModel::canStartTriage() const { return app_ && !app_->threads().empty(); }

QString TodayModel::greetingText() const { return app_ ? QString::fromStdString(app_->greeting()) : QString(); }

}  // namespace quillmere
