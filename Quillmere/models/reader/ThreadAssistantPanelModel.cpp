/*
 * Connects the panel to the application model and streams the answer to one question. follow()
 * subscribes to the model's signals, whose handlers rebuild the suggested rows or announce a new
 * summary; the summary's texts are not stored but worked out from the model at each read. While
 * the panel is active, another application model or open conversation leads to summarizeOnOpen(),
 * which clears the question. ask() starts a stream whose callbacks compare the run identity they
 * captured with askRun_ before they touch the answer.
 */
#include "models/reader/ThreadAssistantPanelModel.h"

#include "base/Unicode.h"
#include "engine/UserMessage.h"
#include "model/Error.h"
#include "models/ai/MailAI.h"
#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "models/commands/Commands.h"

namespace quillmere {

ThreadAssistantPanelModel::ThreadAssistantPanelModel(QObject* parent) : QObject(parent) {}

ThreadAssistantPanelModel::~ThreadAssistantPanelModel() = default;

void ThreadAssistantPanelModel::setApp(AppModel* app) {
  if (app == app_) return;
  // The handlers read app_, so a signal from the former model would be answered with the new
  // model's data if its connections stayed.
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  app_ = app;
  follow();
  Q_EMIT appChanged();
  Q_EMIT summaryChanged();
  Q_EMIT sendChanged();
  if (active_) summarizeOnOpen();
}

void ThreadAssistantPanelModel::follow() {
  threadID_.reset();
  messageCount_ = 0;
  if (!app_) {
    rebuildSuggestions();
    return;
  }
  // Takes the present conversation and message count as already seen, so a later signal that
  // repeats them does not count as a change.
  if (app_->openThread()) threadID_ = app_->openThread()->id();
  messageCount_ = app_->messages().size();
  auto summary = [this] { Q_EMIT summaryChanged(); };
  connections_ = {
      connect(app_, &AppModel::openThreadChanged, this, &ThreadAssistantPanelModel::openThreadChanged),
      connect(app_, &AppModel::messagesChanged, this, &ThreadAssistantPanelModel::messagesChanged),
      connect(&app_->summaries(), &Summaries::threadSummariesChanged, this, summary),
      connect(&app_->summaries(), &Summaries::summarizingThreadIDChanged, this, summary),
      connect(&app_->summaries(), &Summaries::liveSummaryChanged, this, summary),
      connect(&app_->summaries(), &Summaries::summaryFailureChanged, this, summary),
      connect(&app_->followUpReminders(), &FollowUpReminders::followUpsChanged, this,
              &ThreadAssistantPanelModel::rebuildSuggestions),
      connect(app_, &AppModel::accountsChanged, this, &ThreadAssistantPanelModel::rebuildSuggestions),
      connect(&app_->mailingLists(), &MailingLists::unsubscribedSendersChanged, this,
              &ThreadAssistantPanelModel::rebuildSuggestions),
  };
  rebuildSuggestions();
}

void ThreadAssistantPanelModel::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Q_EMIT activeChanged();
  // Needed in both directions: it fills the rows when the panel becomes active and empties them
  // when it leaves the screen.
  rebuildSuggestions();
  if (active_) summarizeOnOpen();
}

void ThreadAssistantPanelModel::openThreadChanged() {
  std::optional<std::string> id;
  if (app_->openThread()) id = app_->openThread()->id();
  Q_EMIT summaryChanged();
  rebuildSuggestions();
  // A signal with the same id refreshes the card and the rows but must not reach
  // summarizeOnOpen(), which would wipe a question being typed or answered.
  if (id == threadID_) return;
  threadID_ = id;
  if (active_) summarizeOnOpen();
}

// A change in the number of messages (not the first showing) asks for the
// summary without force, so it starts once the messages have arrived.
void ThreadAssistantPanelModel::messagesChanged() {
  rebuildSuggestions();
  Q_EMIT summaryChanged();
  size_t count = app_->messages().size();
  if (count == messageCount_) return;
  messageCount_ = count;
  if (active_) app_->summarize(false);
}

std::string ThreadAssistantPanelModel::summaryText() const {
  if (!app_ || !app_->openThread()) return {};
  const std::string id = app_->openThread()->id();
  // The finished summary goes before the live one. An empty result makes the card show that it is
  // still reading.
  auto cached = app_->threadSummaries().find(id);
  if (cached != app_->threadSummaries().end()) return cached->second.text;
  if (app_->summarizingThreadID() == id) return app_->summaries().liveSummary();
  return {};
}

std::optional<std::string> ThreadAssistantPanelModel::summaryFailureText() const {
  if (!app_ || !app_->openThread() || !app_->summaries().summaryFailure()) return std::nullopt;
  // There is one recorded failure, tagged with its conversation, so a failure in b must not appear
  // while a is open.
  if (app_->summaries().summaryFailure()->threadID != app_->openThread()->id()) return std::nullopt;
  return app_->summaries().summaryFailure()->message;
}

std::optional<std::string> ThreadAssistantPanelModel::unavailableMessage() const {
  if (!app_) return std::nullopt;
  return app_->textGeneration().unavailableMessage();
}

// Tests the cases in the same order as summaryBody(); change both together, or the kind and the
// text will disagree. With no engine but a cached summary, both report the missing engine.
QString ThreadAssistantPanelModel::summaryKind() const {
  if (unavailableMessage()) return QStringLiteral("unavailable");
  if (summaryFailureText()) return QStringLiteral("failure");
  if (!summaryText().empty()) return QStringLiteral("text");
  return QStringLiteral("reading");
}

QString ThreadAssistantPanelModel::summaryBody() const {
  if (unavailableMessage()) return QString::fromUtf8(kNoEngine);
  if (auto failure = summaryFailureText()) return QString::fromStdString(*failure);
  std::string text = summaryText();
  if (!text.empty()) return QString::fromStdString(text);
  return QString::fromUtf8(kReading);
}

void ThreadAssistantPanelModel::rebuildSuggestions() {
  std::vector<Suggestion> rows;
  // Off screen the rows wait: each would be made for a panel nobody sees.
  if (active_ && app_ && app_->openThread()) {
    // A copy, because the archive row's run must act on the conversation it was made for, whatever
    // is open when it is called.
    ThreadSummary thread = *app_->openThread();
    rows = app_->suggestedActions(thread);
    QPointer<AppModel> app = app_;
    ShownCommand archive = Commands::shown(CommandID::archive, Surface::assistant);
    rows.push_back({std::move(archive.id), std::move(archive.title), std::move(archive.symbol), false, [app, thread] {
                      if (app) Commands::run(*app, CommandCall::plain(CommandID::archive), thread);
                    }});
  }
  // Leaves the runs out of the comparison. Two conversations can give rows that look the same: no
  // signal is needed then, but the new rows must still be stored so that a click acts on the right
  // conversation.
  auto same = [](const Suggestion& a, const Suggestion& b) {
    return a.id == b.id && a.title == b.title && a.symbol == b.symbol && a.isAI == b.isAI;
  };
  bool changed = !std::equal(rows.begin(), rows.end(), suggestions_.begin(), suggestions_.end(), same);
  suggestions_ = std::move(rows);  // the runs hold the conversation shown now
  if (changed) Q_EMIT suggestionsChanged();
}

QVariantList ThreadAssistantPanelModel::suggestions() const {
  QVariantList rows;
  const std::string archiveID = Commands::shown(CommandID::archive, Surface::assistant).id;
  for (const auto& row : suggestions_) {
    QVariantMap fields = row.toVariant();
    // A hairline between the model's rows and always above the archive row.
    fields.insert(QStringLiteral("separated"), !rows.isEmpty() || row.id == archiveID);
    rows.append(fields);
  }
  return rows;
}

void ThreadAssistantPanelModel::runSuggestion(const QString& id) {
  for (const auto& row : suggestions_) {
    if (row.id != id.toStdString()) continue;
    auto run = row.run;  // the run may rebuild the rows
    if (run) run();
    // Leaves the loop at once, as a rebuild during the run replaces the rows and makes its
    // iterators invalid.
    return;
  }
}

void ThreadAssistantPanelModel::setQuestion(const QString& question) {
  if (question == question_) return;
  question_ = question;
  Q_EMIT questionChanged();
  Q_EMIT sendChanged();
}

bool ThreadAssistantPanelModel::canSend() const {
  if (unavailableMessage()) return false;
  return !question_.isEmpty() || isAnswering_;
}

void ThreadAssistantPanelModel::ask() {
  if (isAnswering_) {
    // The identity changes before the cancel, so whatever the stopped stream still reports no
    // longer matches. Its end callback then returns early, which is why the answering state is
    // cleared here.
    renewRun();
    task_.cancel();
    setIsAnswering(false);
    return;
  }
  // Only the prompt gets the trimmed text; the field keeps what was typed.
  std::string question = Unicode::trimmingWhiteSpace(question_.toStdString());
  if (question.empty() || !app_) return;
  renewRun();
  const UUID run = askRun_;
  setAnswer({});
  // Set before the stream is followed, so that an end reported at once is not overwritten.
  setIsAnswering(true);

  std::string prompt = "The conversation:\n\n" +
                       MailAI::transcript(app_->messages(), MailAI::transcriptBudget, app_->calendar()) +
                       "\n\nQuestion: " + question;
  task_.follow(
      this, app_->textGeneration().start(kInstructions, prompt, MailAI::threadQuestionBudget),
      [this, run](std::string text) {
        if (run != askRun_) return task_.cancel();
        // Each element replaces the answer, so it has to carry the whole text so far: "Friday",
        // then "Friday, at noon."
        setAnswer(QString::fromStdString(text));
      },
      [this, run](std::exception_ptr error) {
        // An old run's end must not clear the answering state of a newer one.
        if (run != askRun_) return;
        // An error's sentence replaces a partial answer, while a cancellation keeps it: "Half"
        // followed by a cancellation stays "Half".
        if (error && !isCancellation(error)) setAnswer(QString::fromStdString(userMessage(error)));
        setIsAnswering(false);
      });
}

void ThreadAssistantPanelModel::summarizeOnOpen() {
  renewRun();
  task_.cancel();
  setAnswer({});
  setQuestion({});
  setIsAnswering(false);
  if (app_) app_->summarize(true);
}

void ThreadAssistantPanelModel::refresh() {
  // follow() connects to no signal of the text generation, so a change in its availability is
  // picked up by reading everything again.
  rebuildSuggestions();  // a draft or a plain reply, as the engine allows
  Q_EMIT summaryChanged();
  Q_EMIT sendChanged();
}

void ThreadAssistantPanelModel::renewRun() { askRun_ = UUID::random(); }

void ThreadAssistantPanelModel::setAnswer(QString answer) {
  if (answer == answer_) return;
  answer_ = std::move(answer);
  Q_EMIT answerChanged();
}

void ThreadAssistantPanelModel::setIsAnswering(bool answering) {
  if (answering == isAnswering_) return;
  isAnswering_ = answering;
  Q_EMIT isAnsweringChanged();
  // The placeholder and the answer area depend on this flag as well as on the text, and so do the
  // send button's state and symbol, hence the further signals.
  Q_EMIT answerChanged();
  Q_EMIT sendChanged();
}

AppModel* ThreadAssistantPanelModel::app() const { return app_; }

bool ThreadAssistantPanelModel::hasThread() const { return app_ && app_->openThread(); }

}  // namespace quillmere
