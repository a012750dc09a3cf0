#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/UUID.h"
#include "models/base/StreamBridge.h"
#include "models/reader/ReaderMessageList.h"
#include "models/reader/ReaderTexts.h"

namespace quillmere {

class AppModel;

// The reader pane's own state and what it shows, over the application
// model: which content fills the pane; for the open conversation its
// header, the summary it writes on request, the follow-up banner, the
// sign-in code, the message rows with their expansion and the bar at the
// bottom; else the empty state.
//
// Only the expansion and the summary belong to the pane; everything else is
// read from the application model and re-read whenever what it depends on
// changes. Each property's change signal fires only when its value changed.
//
// The summary runs only on request (summarize(), or a change of the model's
// summarizeRequest). A run identity, renewed by every run that is not
// cached and by resetSummary(), keeps elements, ends and failures of an
// older run away from the state; so does cancelling the run's stream.
//
// Main thread only; the application model must outlive it.
class ReaderModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  // "bulk", "composer", "conversation", "triageDone", "today" or "empty".
  Q_PROPERTY(QString content READ content NOTIFY contentChanged)
  // The open composer's id, empty without one: its changes animate.
  Q_PROPERTY(QString composerID READ composerID NOTIFY composerIDChanged)
  // "docked", "triage" or "reply".
  Q_PROPERTY(QString bottomBar READ bottomBar NOTIFY bottomBarChanged)

  // The thread header.
  Q_PROPERTY(QString subject READ subject NOTIFY headerChanged)
  Q_PROPERTY(QString participants READ participants NOTIFY headerChanged)
  // "3 messages"; empty with fewer than two.
  Q_PROPERTY(QString countText READ countText NOTIFY headerChanged)
  Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY headerChanged)
  Q_PROPERTY(bool showsSummarize READ showsSummarize NOTIFY headerChanged)
  Q_PROPERTY(QString replyTargetName READ replyTargetName NOTIFY headerChanged)
  // "Reply to <name>…" on the reply bar; "Reply to <name>" for accessibility.
  Q_PROPERTY(QString replyBarText READ replyBarText NOTIFY headerChanged)
  Q_PROPERTY(QString replyAccessibleName READ replyAccessibleName NOTIFY headerChanged)

  // The summary card: shown while there is a summary or an error.
  Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY summaryChanged)
  Q_PROPERTY(QString summaryText READ summaryText NOTIFY summaryChanged)
  Q_PROPERTY(QString summaryError READ summaryError NOTIFY summaryChanged)
  Q_PROPERTY(bool isSummarizing READ isSummarizing NOTIFY summaryChanged)
  Q_PROPERTY(QString summaryEngine READ summaryEngine NOTIFY summaryChanged)

  // The follow-up banner of the open conversation.
  Q_PROPERTY(bool hasFollowUp READ hasFollowUp NOTIFY followUpChanged)
  Q_PROPERTY(bool followUpDue READ followUpDue NOTIFY followUpChanged)
  Q_PROPERTY(QString followUpText READ followUpText NOTIFY followUpChanged)
  Q_PROPERTY(QString followUpSymbol READ followUpSymbol NOTIFY followUpChanged)

  // The sign-in code of the last message, and when it was sent (seconds
  // since 1970). `codeKey` changes with the conversation or the code, so a
  // new card starts uncopied.
  Q_PROPERTY(bool hasCode READ hasCode NOTIFY codeChanged)
  Q_PROPERTY(QString code READ code NOTIFY codeChanged)
  Q_PROPERTY(double codeSent READ codeSent NOTIFY codeChanged)
  Q_PROPERTY(QString codeKey READ codeKey NOTIFY codeChanged)

  Q_PROPERTY(quillmere::ReaderMessageList* messages READ messages CONSTANT)

  // The empty pane.
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyChanged)
  Q_PROPERTY(bool showsEmptyDetails READ showsEmptyDetails NOTIFY emptyChanged)
  Q_PROPERTY(QString unreadLine READ unreadLine NOTIFY emptyChanged)

  // Asked for by "Translate…"; with no translation service here nothing is
  // presented, and the state only keeps the request.
  Q_PROPERTY(bool showsTranslation READ showsTranslation WRITE setShowsTranslation NOTIFY showsTranslationChanged)

 public:
  static constexpr const char* kEmptySummary = "Couldn't summarize this conversation. Try again in a moment.";

  explicit ReaderModel(QObject* parent = nullptr);
  ~ReaderModel() override;

  AppModel* app() const;
  void setApp(AppModel* app);

  ReaderTexts::Content contentValue() const { return content_; }
  QString content() const { return QString::fromUtf8(ReaderTexts::rawValue(content_).data()); }
  QString composerID() const { return composerID_; }
  QString bottomBar() const { return QString::fromUtf8(ReaderTexts::rawValue(bottomBar_).data()); }

  QString subject() const { return header_.subject; }
  QString participants() const { return header_.participants; }
  QString countText() const { return header_.countText; }
  bool hasMessages() const { return header_.hasMessages; }
  bool showsSummarize() const { return header_.showsSummarize; }
  QString replyTargetName() const { return header_.replyTargetName; }
  QString replyBarText() const { return QStringLiteral("Reply to ") + header_.replyTargetName + QChar(0x2026); }
  QString replyAccessibleName() const { return QStringLiteral("Reply to ") + header_.replyTargetName; }

  // The summary: none, the empty text while a run has produced nothing, or
  // the text so far.
  const std::optional<std::string>& summary() const { return summary_; }
  const std::optional<std::string>& summaryErrorValue() const { return summaryError_; }
  bool showsSummary() const { return summary_ || summaryError_; }
  QString summaryText() const { return QString::fromStdString(summary_.value_or("")); }
  QString summaryError() const { return QString::fromStdString(summaryError_.value_or("")); }
  bool isSummarizing() const { return isSummarizing_; }
  QString summaryEngine() const { return QString::fromStdString(summaryEngine_); }
  const UUID& summaryRun() const { return summaryRun_; }

  bool hasFollowUp() const { return followUp_.has; }
  bool followUpDue() const { return followUp_.due; }
  QString followUpText() const { return followUp_.text; }
  QString followUpSymbol() const { return followUp_.symbol; }

  bool hasCode() const { return code_.has_value(); }
  QString code() const { return code_ ? QString::fromStdString(code_->code) : QString(); }
  double codeSent() const { return code_ ? code_->sent.secondsSince1970 : 0; }
  QString codeKey() const { return codeKey_; }

  ReaderMessageList* messages() { return &messages_; }
  const std::set<std::int64_t>& expanded() const { return expanded_; }
  const std::optional<std::string>& expandedThread() const { return expandedThread_; }
  // Expanded in the column: in `expanded`, or the only message.
  Q_INVOKABLE bool isExpanded(qint64 rowID) const { return messages_.isExpanded(rowID); }

  QString emptyTitle() const { return empty_.title; }
  bool showsEmptyDetails() const { return empty_.details; }
  QString unreadLine() const { return empty_.unreadLine; }

  bool showsTranslation() const { return showsTranslation_; }
  void setShowsTranslation(bool shows);
  Q_INVOKABLE QString translationText() const;

  // Starts the summary of the open conversation, or shows its cached text
  // at once; a running summary is cancelled either way.
  Q_INVOKABLE void summarize();
  // Ends the running summary and hides the card; the cached text stays.
  Q_INVOKABLE void resetSummary();
  // Applies the default expansion once per conversation: its unread
  // messages and the newest. Runs on each change of the message list.
  void applyDefaultExpansion();
  // Expands a collapsed message and collapses an expanded one.
  Q_INVOKABLE void toggle(qint64 rowID);
  // Removes the open conversation's follow-up reminders (no toast).
  Q_INVOKABLE void cancelFollowUp();
  // The reply bar: a reply to the sender.
  Q_INVOKABLE void reply();
  // Reads the time-dependent looks again (the code's age, a due reminder).
  Q_INVOKABLE void refresh();

 Q_SIGNALS:
  void appChanged();
  void contentChanged();
  void composerIDChanged();
  void bottomBarChanged();
  void headerChanged();
  void summaryChanged();
  void followUpChanged();
  void codeChanged();
  void emptyChanged();
  void showsTranslationChanged();

 private:
  struct Header {
    QString subject, participants, countText, replyTargetName;
    bool hasMessages = false;
    bool showsSummarize = false;
    bool operator==(const Header&) const = default;
  };
  struct FollowUpLook {
    bool has = false;
    bool due = false;
    QString text, symbol;
    bool operator==(const FollowUpLook&) const = default;
  };
  struct EmptyLook {
    QString title, unreadLine;
    bool details = false;
    bool operator==(const EmptyLook&) const = default;
  };

  void follow();
  void openThreadChanged();
  void messagesChanged();
  void summarizeRequested();
  void refreshContent();
  void refreshHeader();
  void refreshFollowUp();
  void refreshCode();
  void refreshEmpty();
  void endSummary(std::optional<std::string> summary, std::optional<std::string> error);
  void setSummary(std::optional<std::string> summary);
  std::optional<std::string> openThreadID() const;

  QPointer<AppModel> app_;
  std::vector<QMetaObject::Connection> connections_;

  ReaderTexts::Content content_ = ReaderTexts::Content::empty;
  QString composerID_;
  ReaderTexts::BottomBar bottomBar_ = ReaderTexts::BottomBar::reply;
  Header header_;
  FollowUpLook followUp_;
  std::optional<ReaderTexts::FoundCode> code_;
  QString codeKey_;
  EmptyLook empty_;

  // The pane's own state.
  ReaderMessageList messages_;
  std::vector<std::int64_t> messageIDs_;  // the list last seen, for its changes
  std::set<std::int64_t> expanded_;
  std::optional<std::string> expandedThread_;
  std::optional<std::string> threadID_;  // the open conversation last seen
  int summarizeRequest_ = 0;             // the model's counter last seen
  std::optional<std::string> summary_;
  std::optional<std::string> summaryError_;
  std::string summaryEngine_;
  bool isSummarizing_ = false;
  UUID summaryRun_ = UUID::random();
  StreamBridge<std::string> summaryTask_;
  bool showsTranslation_ = false;
};

}  // namespace quillmere
