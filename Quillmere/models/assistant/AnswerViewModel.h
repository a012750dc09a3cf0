#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "model/Date.h"
#include "model/ThreadSummary.h"
#include "models/assistant/AnswerItemsModel.h"
#include "models/assistant/AnswerTexts.h"
#include "models/ai/AssistantChat.h"
#include "text/AssistantAnswer.h"
#include "text/Calendar.h"

namespace quillmere {

class AppModel;

// What one answer of the assistant's transcript shows: its turn parsed
// afresh whenever the turn changes (each streamed element), the parts shown
// for that state, the summary with its citations linked, the count chips,
// the cards of the two card groups, the updates group and the follow-up
// chips. It also holds the answer's archived set: the conversations
// archived from it, which only grows, is never saved and survives Undo.
//
// The turn is the application assistant's turn `turnID`, followed through
// its changes, or one given with setTurn(). Open goes to the application
// model, the cards' buttons (reply, archive) and "Archive all" through the
// command registry; a follow-up question is handed out through
// askRequested(). Main thread only; the application model must outlive it.
class AnswerViewModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString turnID READ turnID WRITE setTurnID NOTIFY turnIDChanged)
  Q_PROPERTY(bool isLatest READ isLatest WRITE setIsLatest NOTIFY isLatestChanged)
  // The colour of citation links (the theme's accent).
  Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)

  Q_PROPERTY(bool isWorking READ isWorking NOTIFY elementsChanged)
  Q_PROPERTY(bool showsWorkingLine READ showsWorkingLine NOTIFY elementsChanged)
  Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY elementsChanged)
  Q_PROPERTY(bool showsError READ showsError NOTIFY elementsChanged)
  Q_PROPERTY(bool showsChips READ showsChips NOTIFY elementsChanged)
  Q_PROPERTY(bool showsNeedsYou READ showsNeedsYou NOTIFY elementsChanged)
  Q_PROPERTY(bool showsWorthReading READ showsWorthReading NOTIFY elementsChanged)
  Q_PROPERTY(bool showsUpdates READ showsUpdates NOTIFY elementsChanged)
  Q_PROPERTY(bool showsFollowUps READ showsFollowUps NOTIFY elementsChanged)
  // Rich text for a read-only TextEdit, in a body; empty when there is none.
  Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  // [{mark, text}]: see AnswerTexts::Chip.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
  Q_PROPERTY(quillmere::AnswerItemsModel* needsYou READ needsYou CONSTANT)
  Q_PROPERTY(quillmere::AnswerItemsModel* worthReading READ worthReading CONSTANT)
  Q_PROPERTY(quillmere::AnswerItemsModel* updates READ updates CONSTANT)
  // The updates group.
  Q_PROPERTY(QString updatesTitle READ updatesTitle NOTIFY updatesGroupChanged)
  Q_PROPERTY(QString updatesNames READ updatesNames NOTIFY updatesGroupChanged)
  Q_PROPERTY(QString updatesStatus READ updatesStatus NOTIFY updatesGroupChanged)
  Q_PROPERTY(bool hasPending READ hasPending NOTIFY updatesGroupChanged)
  Q_PROPERTY(QString archiveAllTitle READ archiveAllTitle NOTIFY updatesGroupChanged)
  // [{name, email}] of the first four updates, front first.
  Q_PROPERTY(QVariantList stackAddresses READ stackAddresses NOTIFY updatesGroupChanged)
  // [{id, symbol, text}].
  Q_PROPERTY(QVariantList followUps READ followUps NOTIFY followUpsChanged)
  // [{id, title, symbol}]: the buttons of a card, in order, as the command
  // registry words them.
  Q_PROPERTY(QVariantList cardActions READ cardActions CONSTANT)
  // The items' ids in order, one per line: the view animates its layout
  // when this changes.
  Q_PROPERTY(QString itemIDs READ itemIDs NOTIFY itemIDsChanged)

 public:
  using Turn = AssistantTurn;

  explicit AnswerViewModel(QObject* parent = nullptr);
  ~AnswerViewModel() override;

  AppModel* app() const;
  void setApp(AppModel* app);
  QString turnID() const { return turnID_; }
  void setTurnID(const QString& id);
  bool isLatest() const { return isLatest_; }
  void setIsLatest(bool latest);
  QColor accent() const { return accent_; }
  void setAccent(const QColor& accent);

  // Shows `turn` instead of the application assistant's.
  void setTurn(const Turn& turn);
  // "Now" and the calendar of the date texts; by default the application
  // model's, else the system's.
  void setClock(Clock clock);
  void setCalendar(std::function<Calendar()> calendar);

  const AssistantAnswer& answer() const { return answer_; }
  const std::set<std::string>& archived() const { return archived_; }
  const AnswerTexts::Elements& elements() const { return elements_; }
  const std::vector<AnswerTexts::FollowUp>& followUpChips() const { return followUps_; }

  bool isWorking() const { return working_; }
  bool showsWorkingLine() const { return elements_.workingLine; }
  bool showsSummary() const { return elements_.summary; }
  bool showsError() const { return elements_.error; }
  bool showsChips() const { return elements_.chips; }
  bool showsNeedsYou() const { return elements_.needsYou; }
  bool showsWorthReading() const { return elements_.worthReading; }
  bool showsUpdates() const { return elements_.updates; }
  bool showsFollowUps() const { return elements_.followUps; }
  QString summary() const { return summary_; }
  QString error() const { return error_; }
  QVariantList chips() const;
  AnswerItemsModel* needsYou() const { return needsYou_; }
  AnswerItemsModel* worthReading() const { return worthReading_; }
  AnswerItemsModel* updates() const { return updates_; }
  QString updatesTitle() const { return updatesTitle_; }
  QString updatesNames() const { return updatesNames_; }
  QString updatesStatus() const { return updatesStatus_; }
  bool hasPending() const { return pendingCount_ > 0; }
  QString archiveAllTitle() const { return archiveAllTitle_; }
  QVariantList stackAddresses() const { return stackAddresses_; }
  QVariantList followUps() const;
  QString itemIDs() const { return itemIDs_; }

  static QVariantList cardActions();

  // The actions of the cards, rows and chips, by conversation id; an id the
  // answer does not name does nothing.
  Q_INVOKABLE void open(const QString& id);
  // One of `cardActions` on the card's conversation; archiving marks it.
  Q_INVOKABLE void runCardAction(const QString& id, const QString& action);
  // Archives the one conversation and marks it.
  Q_INVOKABLE void archive(const QString& id);
  // Archives the updates not archived yet, in order, and marks them.
  Q_INVOKABLE void archivePending();
  // A card's code, without any white space, onto the clipboard: no toast,
  // nothing archived.
  Q_INVOKABLE void copyCode(const QString& code);
  Q_INVOKABLE void chooseFollowUp(const QString& id);

 Q_SIGNALS:
  void appChanged();
  void turnIDChanged();
  void isLatestChanged();
  void accentChanged();
  void elementsChanged();
  void summaryChanged();
  void errorChanged();
  void chipsChanged();
  void updatesGroupChanged();
  void followUpsChanged();
  void itemIDsChanged();
  // A follow-up chip asks the assistant this question.
  void askRequested(const QString& question);

 private:
  void follow();
  void refresh();
  void update(bool reparse);
  void updateRows();
  const AssistantAnswer::Item* item(const QString& id) const;
  void archiveThreads(const std::vector<ThreadSummary>& threads);
  Date now() const;
  Calendar calendar() const;

  QPointer<AppModel> app_;
  QMetaObject::Connection turnsConnection_;
  QString turnID_;
  std::optional<UUID> turnUUID_;  // turnID_ read once: every streamed element looks it up in each answer
  bool isLatest_ = false;
  QColor accent_ = QColor(0x5B, 0x5B, 0xEF);
  std::optional<Turn> explicitTurn_;
  Clock clock_;
  std::function<Calendar()> calendar_;

  std::optional<Turn> turn_;  // the turn last shown
  size_t sourceCount_ = 0;
  AssistantAnswer answer_;
  std::set<std::string> archived_;
  AnswerTexts::Elements elements_;
  bool working_ = false;
  QString summary_;
  std::string summarySource_;  // what summary_ was linked from
  QString error_;
  std::vector<AnswerTexts::Chip> chips_;
  AnswerItemsModel* needsYou_;
  AnswerItemsModel* worthReading_;
  AnswerItemsModel* updates_;
  QString updatesTitle_, updatesNames_, updatesStatus_, archiveAllTitle_;
  size_t pendingCount_ = 0;
  QVariantList stackAddresses_;
  std::vector<AnswerTexts::FollowUp> followUps_;
  QString itemIDs_;
};

}  // namespace quillmere
