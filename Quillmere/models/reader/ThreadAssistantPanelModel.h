#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/UUID.h"
#include "models/base/StreamBridge.h"
#include "models/app/SuggestedAction.h"

namespace quillmere {

class AppModel;

// What the thread assistant panel beside the open conversation shows: the
// summary card (the application model's summary of the open conversation,
// or why there is none), the application model's suggested next steps with
// the panel's own archive row last, and one question about the conversation answered by the
// language model from its transcript.
//
// Only the question, the answer and the running question belong to the
// panel; they are reset whenever another conversation opens or the panel
// comes on screen. A run identity, renewed at every start, stop and reset,
// keeps elements, ends and errors of an earlier question away from the
// panel's state. Main thread only; the application model must outlive it.
class ThreadAssistantPanelModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  // The view is on screen: becoming active runs summarizeOnOpen(). The
  // suggested rows exist only while active.
  Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool hasThread READ hasThread NOTIFY summaryChanged)
  // "unavailable", "failure", "text" or "reading": which body the summary
  // card shows, with its text.
  Q_PROPERTY(QString summaryKind READ summaryKind NOTIFY summaryChanged)
  Q_PROPERTY(QString summaryBody READ summaryBody NOTIFY summaryChanged)
  // Rows of {id, title, symbol, isAI, separated (a hairline above)}, the
  // archive row last.
  Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
  Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
  Q_PROPERTY(QString answer READ answer NOTIFY answerChanged)
  Q_PROPERTY(bool isAnswering READ isAnswering NOTIFY isAnsweringChanged)
  Q_PROPERTY(bool showsAnswer READ showsAnswer NOTIFY answerChanged)
  // "Thinking…" until the first element, else the answer.
  Q_PROPERTY(QString answerText READ answerText NOTIFY answerChanged)
  Q_PROPERTY(bool answerIsPlaceholder READ answerIsPlaceholder NOTIFY answerChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY sendChanged)
  Q_PROPERTY(bool sendFilled READ sendFilled NOTIFY sendChanged)
  Q_PROPERTY(QString sendSymbol READ sendSymbol NOTIFY sendChanged)

 public:
  // One row of the "Suggested" card; `run` is called when it is clicked.
  using Suggestion = SuggestedAction;

  static constexpr const char* kInstructions =
      "Answer the question about this email conversation in one to three short sentences. Use only the "
      "conversation; if it doesn't say, say so plainly.";
  static constexpr const char* kNoEngine =
      "Download a model in Settings \u203A AI, and I'll summarize every conversation here.";
  static constexpr const char* kReading = "Reading the conversation\u2026";
  static constexpr const char* kThinking = "Thinking\u2026";

  explicit ThreadAssistantPanelModel(QObject* parent = nullptr);
  ~ThreadAssistantPanelModel() override;

  AppModel* app() const;
  void setApp(AppModel* app);
  bool isActive() const { return active_; }
  void setActive(bool active);

  bool hasThread() const;
  // The open conversation's cached summary, else the live one while it is
  // being written, else empty.
  std::string summaryText() const;
  // The recorded failure when it belongs to the open conversation.
  std::optional<std::string> summaryFailureText() const;
  QString summaryKind() const;
  QString summaryBody() const;

  const std::vector<Suggestion>& suggestionRows() const { return suggestions_; }
  QVariantList suggestions() const;
  // Runs the row with that id; an unknown id does nothing.
  Q_INVOKABLE void runSuggestion(const QString& id);

  QString question() const { return question_; }
  void setQuestion(const QString& question);
  QString answer() const { return answer_; }
  bool isAnswering() const { return isAnswering_; }
  bool showsAnswer() const { return !answer_.isEmpty() || isAnswering_; }
  QString answerText() const { return answer_.isEmpty() && isAnswering_ ? QString(kThinking) : answer_; }
  bool answerIsPlaceholder() const { return answer_.isEmpty() && isAnswering_; }
  // The send button: enabled with a typed question (blanks count) or while
  // answering, never when no engine can run.
  bool canSend() const;
  // The button looks as it acts: filled only while it can send or stop
  // (without an engine a typed question leaves it faint, as it takes no
  // click and no Tab).
  bool sendFilled() const { return canSend(); }
  QString sendSymbol() const { return isAnswering_ ? "stop.fill" : "arrow.up"; }
  // The identity of the current question run.
  const UUID& askRun() const { return askRun_; }

  // Starts a question about the open conversation, or stops the running
  // one (keeping what it wrote). A blank question does nothing. Return in
  // the field calls this too, even when the button is disabled.
  Q_INVOKABLE void ask();
  // On screen and at every change of the open conversation: drops the
  // question and its answer, and asks the application model for a summary
  // (retrying a failed one).
  Q_INVOKABLE void summarizeOnOpen();
  // Reads the engine's availability again (the view calls it when its
  // window comes back to the front).
  Q_INVOKABLE void refresh();

 Q_SIGNALS:
  void appChanged();
  void activeChanged();
  void summaryChanged();
  void suggestionsChanged();
  void questionChanged();
  void answerChanged();
  void isAnsweringChanged();
  void sendChanged();

 private:
  void follow();
  void openThreadChanged();
  void messagesChanged();
  void rebuildSuggestions();
  void renewRun();
  void setAnswer(QString answer);
  void setIsAnswering(bool answering);
  std::optional<std::string> unavailableMessage() const;

  QPointer<AppModel> app_;
  std::vector<QMetaObject::Connection> connections_;
  bool active_ = false;
  std::optional<std::string> threadID_;  // the open conversation last seen
  size_t messageCount_ = 0;
  std::vector<Suggestion> suggestions_;

  QString question_;
  QString answer_;
  bool isAnswering_ = false;
  UUID askRun_ = UUID::random();
  StreamBridge<std::string> task_;
};

}  // namespace quillmere
