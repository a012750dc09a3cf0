#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/app/Assistant.h"
#include "models/base/RecordListModel.h"
#include "models/assistant/AssistantPaneTexts.h"
#include "models/assistant/TranscriptModel.h"

namespace quillmere {

class AppModel;

// What the assistant pane shows over the application's assistant: the
// empty state (greeting, suggestions, recent chats, the basic-answers
// notice) or the transcript, the question box's button, the header's
// subtitle, and when the transcript follows its end. Its operations are the
// pane's controls: they act on the assistant and the application model.
//
// The pane keeps nothing of the chat: the turns, the draft, the history and
// whether it shows are the assistant's, bound through `assistant`.
//
// Main thread only; the application model must outlive it.
class AssistantPaneModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::Assistant* assistant READ assistant NOTIFY appChanged)
  Q_PROPERTY(quillmere::TranscriptModel* transcript READ transcript CONSTANT)
  Q_PROPERTY(bool showsTranscript READ showsTranscript NOTIFY stateChanged)
  Q_PROPERTY(bool isAnswering READ isAnswering NOTIFY stateChanged)
  // The transcript keeps its end in view as its rows lay out and grow:
  // from a scroll until the user scrolls it, or it is shown afresh.
  Q_PROPERTY(bool followsEnd READ followsEnd NOTIFY followsEndChanged)
  Q_PROPERTY(bool canAsk READ canAsk NOTIFY canAskChanged)
  Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY engineChanged)
  Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY engineChanged)
  // [{symbol, question}] in table order.
  Q_PROPERTY(QVariantList suggestions READ suggestions CONSTANT)
  // [{id, title, date}] of the three latest chats.
  Q_PROPERTY(quillmere::RecordListModel* recentChats READ recentChatsModel CONSTANT)

 public:
  static constexpr size_t kRecentChats = 3;

  explicit AssistantPaneModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  Assistant* assistant() const;
  TranscriptModel* transcript() const { return transcript_; }

  bool showsTranscript() const { return state_.turnCount > 0; }
  bool isAnswering() const { return isAnswering_; }
  bool followsEnd() const { return followsEnd_; }
  bool canAsk() const { return canAsk_; }
  QString greeting() const { return greeting_; }
  QString subtitle() const { return subtitle_; }
  bool showsNotice() const { return showsNotice_; }
  QVariantList suggestions() const;
  QVariantList recentChats() const { return recentChats_->records(); }
  RecordListModel* recentChatsModel() const { return recentChats_; }

  // Return in the field and Ask: asks the draft, then focuses the field.
  Q_INVOKABLE void send();
  // Stop: abandons the running answer, keeps what it showed and stores the chat.
  Q_INVOKABLE void stop();
  // A suggested or follow-up question: asked as it stands.
  Q_INVOKABLE void ask(const QString& question);
  // New Chat: an empty chat, then the field focused.
  Q_INVOKABLE void newChat();
  // A recent chat of the empty state, by id; an id no longer stored does nothing.
  Q_INVOKABLE void openChat(const QString& id);
  Q_INVOKABLE void toggleHistory();
  Q_INVOKABLE void showHistory();
  // A link activated in the pane. A citation opens its source through the
  // application model; http, https and mailto go to the desktop's opener;
  // anything else, and a citation that matches no answer, does nothing.
  // True when the link went somewhere.
  Q_INVOKABLE bool openCitation(const QString& link);
  // The pane came on screen: the greeting and engine texts are read again
  // and the field takes the focus.
  Q_INVOKABLE void appeared();
  // Reads the engine's state again (the subtitle and the notice).
  Q_INVOKABLE void refreshEngine();
  // The user moved the transcript: it stays where they put it until the
  // next scroll.
  Q_INVOKABLE void userScrolled();

 Q_SIGNALS:
  void appChanged();
  void stateChanged();
  void followsEndChanged();
  void canAskChanged();
  void greetingChanged();
  void engineChanged();
  void recentChatsChanged();
  // The transcript follows its end, gliding when `animated`; decided once
  // per turn of the event loop, after the changes it made.
  void scrollRequested(bool animated);
  // The question field takes the keyboard focus.
  void focusRequested();

 private:
  void followTurns();
  void decideScroll();
  void setFollowsEnd(bool follows);
  void followDraft();
  void followChats();
  void followHistory();
  void refreshGreeting();

  QPointer<AppModel> app_;
  TranscriptModel* transcript_;
  AssistantPaneTexts::TranscriptState state_;
  AssistantPaneTexts::TranscriptState scrolledFrom_;  // as of the last scroll decision
  bool scrollPending_ = false;
  bool followsEnd_ = false;
  bool isAnswering_ = false;
  bool canAsk_ = false;
  QString greeting_;
  QString subtitle_;
  bool showsNotice_ = false;
  RecordListModel* recentChats_ = new RecordListModel({"id", "title", "date"}, QStringLiteral("id"), this);
};

}  // namespace quillmere
