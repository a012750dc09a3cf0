#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "model/Address.h"
#include "model/ThreadSummary.h"
#include "models/base/RecordListModel.h"

namespace quillmere {

class AppModel;

// One row of a Today section: whose picture, the two lines, the date text
// and, for a sign-in code, the code.
struct TodayRow {
  ThreadSummary thread;
  Address address;
  std::string title;
  std::string detail;  // the subject, "(no subject)" when it has none
  std::string date;    // the time alone today and yesterday
  std::string code;    // empty but in the codes section

  QVariantMap toVariant() const;
  static QList<QByteArray> fields();
};

// The Today screen's state: every text and row is derived again from the
// application model's brief, list and clock whenever one of them changes.
// While `shown`, asks the model for a fresh brief at once and whenever its
// version or account filter differs from the last request's; the previous
// brief stays until the new one arrives, and a brief that arrives after
// the screen left still replaces the model's. Main thread only; the
// application model must outlive it.
class TodayModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  // False until the model's first brief is in: the column stays clear.
  Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)
  // Whether the column fades in when the brief arrives: only when this
  // model started before the process's first brief.
  Q_PROPERTY(bool fadesIn READ fadesIn NOTIFY appChanged)
  Q_PROPERTY(QString dateLine READ dateLineText NOTIFY changed)
  Q_PROPERTY(QString greeting READ greetingText NOTIFY changed)
  Q_PROPERTY(QString sentence READ sentenceText NOTIFY changed)
  Q_PROPERTY(bool canStartTriage READ canStartTriage NOTIFY changed)
  Q_PROPERTY(QString startTriageHelp READ startTriageHelp CONSTANT)
  Q_PROPERTY(QString askHelp READ askHelp CONSTANT)
  // The sections' rows as list models of TodayRow records (by id), kept
  // in step with `changed`.
  Q_PROPERTY(quillmere::RecordListModel* codes READ codesModel CONSTANT)
  Q_PROPERTY(quillmere::RecordListModel* needsYou READ needsYouModel CONSTANT)
  Q_PROPERTY(int needsYouCount READ needsYouCount NOTIFY changed)
  Q_PROPERTY(quillmere::RecordListModel* waiting READ waitingModel CONSTANT)
  Q_PROPERTY(int waitingCount READ waitingCount NOTIFY changed)
  Q_PROPERTY(bool waitingSeeAll READ waitingSeeAll NOTIFY changed)
  // Empty when nothing is snoozed.
  Q_PROPERTY(QString snoozeLine READ snoozeLineText NOTIFY changed)
  // Each {keys: [text], label}.
  Q_PROPERTY(QVariantList hints READ hintItems CONSTANT)

 public:
  enum class Section { codes, needsYou, waiting };

  explicit TodayModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  bool shown() const { return shown_; }
  void setShown(bool shown);

  bool isLoaded() const;
  bool fadesIn() const { return fadesIn_; }
  std::string dateLine() const;
  std::string sentence() const;
  bool canStartTriage() const;
  // The rows of a section in the brief's order; the screen leaves out a
  // section without rows.
  std::vector<TodayRow> rows(Section section) const;
  int needsYouCount() const;
  int waitingCount() const;
  // "See all" under "You're waiting on": more wait than are listed.
  bool waitingSeeAll() const;
  std::optional<std::string> snoozeLine() const;

  // The buttons and rows. A row names its conversation by id and acts on
  // it only while the current brief still lists it.
  Q_INVOKABLE void startTriage();
  Q_INVOKABLE void ask();
  Q_INVOKABLE void open(const QString& threadID);
  Q_INVOKABLE void copyCode(const QString& threadID);
  Q_INVOKABLE void seeAllWaiting();

 Q_SIGNALS:
  void appChanged();
  void shownChanged();
  void changed();

 private:
  void refreshIfNeeded();
  std::optional<ThreadSummary> listed(const std::string& threadID) const;

  QString dateLineText() const { return QString::fromStdString(dateLine()); }
  QString greetingText() const;
  QString sentenceText() const { return QString::fromStdString(sentence()); }
  QString startTriageHelp() const;
  QString askHelp() const;
  RecordListModel* model(Section section) const;
  RecordListModel* codesModel() const { return model(Section::codes); }
  RecordListModel* needsYouModel() const { return model(Section::needsYou); }
  RecordListModel* waitingModel() const { return model(Section::waiting); }
  void refreshLists();
  QString snoozeLineText() const { return QString::fromStdString(snoozeLine().value_or("")); }
  QVariantList hintItems() const;

  QPointer<AppModel> app_;
  bool shown_ = false;
  bool fadesIn_ = false;
  int snapshots_ = 0;  // applied since the model was set
  // The version, snapshot count and account filter of the last request
  // while shown.
  std::optional<std::string> requestedKey_;
  // By Section.
  std::array<RecordListModel*, 3> lists_;
};

}  // namespace quillmere
