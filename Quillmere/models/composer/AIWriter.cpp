/*
 * Turns an instruction into text streamed into the composer's body. A request builds its prompt
 * from the draft, the conversation or writing samples; startAIRun() then records the present body
 * in the history and follows the stream. Each element passes through AIWriterRules::apply() into
 * the composer, and finish() records the completed text or shows the error. Two marks keep late
 * callbacks out: requests_ for samples still being read and run_ for a stream already started;
 * both change at every start and Stop. updateBar() derives what is shown from the resulting state.
 */
#include "models/composer/AIWriter.h"

#include <QVariantMap>

#include "base/Unicode.h"
#include "engine/UserMessage.h"
#include "models/ai/MailAI.h"
#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "models/app/ComposerDraft.h"
#include "models/base/Background.h"
#include "models/composer/AIWriterRules.h"

namespace quillmere {

namespace {

constexpr int kWritingSamples = 3;

}  // namespace

// What a run fixes when it starts; shared by its stream's handlers.
struct AIWriter::Run {
  // Compared with run_ to tell whether this run is still the current one.
  UUID id;
  bool allowsSubject = false;
  std::string signature;  // the From account's, as stored
  // Put back when the run fails before any of its text reached the body.
  QString startBody;
  bool textApplied = false;
  bool cancelled = false;
};

AIWriter::AIWriter(Composer* composer, AppModel* app, QObject* parent)
    : QObject(parent), composer_(composer), app_(app) {
  Q_ASSERT(composer);
  // The engine is read first because updateBar() copies its message and name. updateBar() also
  // calls the composer, which must already be able to answer for its body and state.
  readEngine();
  updateBar();
}

AIWriter::~AIWriter() { cancelTask(); }

void AIWriter::setIntent(const QString& intent) {
  if (intent == intent_) return;
  intent_ = intent;
  Q_EMIT intentChanged();
  updateBar();
}

// ---- Requests ----

bool AIWriter::isReply() const { return composer_->isReply(); }

bool AIWriter::canRequest() const { return app_ && !app_->textGeneration().unavailableMessage(); }

std::string AIWriter::signature() const {
  auto account = app_ ? app_->account(composer_->accountID()) : std::nullopt;
  return account ? account->signature : std::string();
}

void AIWriter::submitAIRequest() {
  const std::string intent = Unicode::trimmingSpaces(intent_.toStdString());
  switch (AIWriterRules::submitRoute(intent, composer_->body().toStdString(), isReply())) {
    case AIWriterRules::Submit::change:
      changeWithAI(q(intent), q(AIWriterRules::kChangeStatus));
      break;
    case AIWriterRules::Submit::write:
      writeWithAI(q(intent));
      break;
    case AIWriterRules::Submit::nothing:
      break;
  }
}

void AIWriter::writeWithAI(const QString& intent) {
  if (!canRequest()) return;
  // A ticket for this request. If it is 5 and Stop or another run raises requests_ to 6 while the
  // samples are read, the result no longer matches and is dropped.
  const unsigned request = ++requests_;
  // The store and account ID are fetched here, on the main thread, so the background work touches
  // neither app_ nor composer_.
  Background::run(
      this,
      [store = app_->store(), accountID = composer_->accountID()](std::stop_token) {
        try {
          return store ? store->writingSamples(accountID, kWritingSamples) : std::vector<std::string>{};
        } catch (...) {
          return std::vector<std::string>{};  // the request goes ahead without them
        }
      },
      [this, request, intent](std::vector<std::string> samples) {
        if (request == requests_) write(intent.toStdString(), samples);
      });
}

void AIWriter::write(const std::string& intent, const std::vector<std::string>& samples) {
  // Checked again because the model or the engine may have gone while the samples were being read.
  if (!canRequest()) return;
  const ComposerDraft draft = composer_->draft();
  auto account = app_->account(draft.accountID);
  const std::string name = account ? account->displayName : std::string();
  MailAI::Request request;
  std::string status;
  bool allowsSubject = false;
  if (isReply()) {
    status = AIWriterRules::replyStatus(intent);
    request = MailAI::replyRequest(app_->messages(), name, intent, samples, app_->calendar());
  } else {
    const std::string recipient = AIWriterRules::recipient(draft.to);
    // A generated subject is accepted only in a full composer whose subject is blank, so it never
    // replaces one the user typed.
    allowsSubject = composer_->isFull() && Unicode::trimmingSpaces(draft.subject).empty();
    status = AIWriterRules::composeStatus(recipient);
    request = MailAI::composeRequest(intent, recipient, draft.subject, name, allowsSubject, samples);
  }
  startAIRun(app_->textGeneration().start(request.instructions, request.prompt, request.localBudget), q(status),
             allowsSubject);
}

void AIWriter::changeWithAI(const QString& instruction, const QString& status) {
  if (!canRequest()) return;
  // The signature is taken off here because apply() appends it to every element; left in, it could
  // come back twice.
  const std::string text = AIWriterRules::textToChange(composer_->body().toStdString(), signature());
  const auto request = MailAI::rewriteRequest(text, instruction.toStdString(),
                                              isReply() ? app_->messages() : std::vector<MessageDetail>{},
                                              app_->calendar());
  startAIRun(app_->textGeneration().start(request.instructions, request.prompt, request.localBudget), status, false);
}

void AIWriter::polishWithAI() { changeWithAI(q(AIWriterRules::kPolishInstruction), q(AIWriterRules::kPolishStatus)); }

void AIWriter::chooseStarter(int index) {
  const auto& starters = isReply() ? AIWriterRules::replyStarters() : AIWriterRules::newMailStarters();
  if (index < 0 || index >= static_cast<int>(starters.size())) return;
  const auto& starter = starters[index];
  if (isReply()) {
    writeWithAI(q(starter.intent));
  } else {
    setIntent(q(starter.intent));
    // The cursor goes to the field even when the focus was left naming it.
    composer_->setFocus({});
    composer_->setFocus(QStringLiteral("ai"));
  }
}

// ---- Runs ----

void AIWriter::startAIRun(Stream<std::string> stream, const QString& status, bool allowsSubject) {
  // Overtakes a write request whose samples are still being read.
  ++requests_;
  cancelTask();
  setError(std::nullopt);
  const QString body = composer_->body();
  // Must come before the stream is followed: the first element replaces the whole body, and undo
  // needs the text that was there.
  history_.checkpoint(body);
  historyChanged();
  status_ = status;
  readEngine();
  // The composer calls updateBar() when its writing state changes, so the status and engine are
  // set before this.
  composer_->setIsWriting(true);

  auto run = std::make_shared<Run>();
  run->allowsSubject = allowsSubject;
  run->signature = signature();
  run->startBody = body;
  run_ = UUID::random();
  run->id = run_;
  task_ = run;
  // Both handlers share the Run, so its flags and identity stay readable after task_ has been
  // reset or given to a newer run.
  stream_.follow(
      this, std::move(stream),
      [this, run](std::string element) {
        if (run->cancelled) {
          if (run->id == run_) endTask();
          return;
        }
        if (run->id != run_) return;
        applyAIText(*run, element);
      },
      [this, run](std::exception_ptr error) { finish(run, std::move(error)); });
  updateBar();
}

void AIWriter::applyAIText(const std::string& element) {
  if (task_) applyAIText(*task_, element);
}

void AIWriter::applyAIText(Run& run, const std::string& element) {
  // The signature is the one stored when the run started, so changing the From account midway does
  // not mix two signatures into one text.
  auto applied = AIWriterRules::apply(element, run.allowsSubject, run.signature);
  if (applied.subject) composer_->setSubject(q(*applied.subject));
  if (applied.body) {
    composer_->setBody(q(*applied.body));
    run.textApplied = true;
  }
}

// A current run ends in one of three ways: cancelled, it only clears up; failed, it shows the
// error; completed with text, it becomes a version and the instruction field is emptied. A
// completed run that wrote no body leaves the history and the instruction as they were.
void AIWriter::finish(const std::shared_ptr<Run>& run, std::exception_ptr error) {
  const bool current = run->id == run_;
  if (run->cancelled || (error && isCancellation(error))) {
    // Stop and newer runs have replaced the identity already; only a run
    // cancelled from elsewhere is still current.
    if (current) endTask();
    return;
  }
  if (!current) return;
  if (error) {
    setError(q(userMessage(error)));
    // Partial text from a failed run stays in the body. It is not recorded here; the next run's
    // checkpoint() does so if it differs from the version at the cursor.
    if (!run->textApplied) composer_->setBody(run->startBody);
  } else if (run->textApplied) {
    // Read back from the composer, so the history and the AI draft hold the text as the composer
    // returns it.
    const QString body = composer_->body();
    composer_->setAIDraft(body);
    history_.complete(body);
    historyChanged();
    setIntent({});
  }
  endTask();
}

void AIWriter::stopAI() {
  ++requests_;
  // The identity is replaced before cancelling, so an ending delivered by or after the cancel
  // finds its run out of date and cannot call endTask().
  run_ = UUID::random();
  cancelTask();
  composer_->setIsWriting(false);
  history_.keep(composer_->body());
  historyChanged();
}

void AIWriter::cancelTask() {
  // The flag is set before the pointer is dropped, because handlers already queued hold the same
  // Run and check it.
  if (task_) task_->cancelled = true;
  task_.reset();
  stream_.cancel();
}

void AIWriter::endTask() {
  task_.reset();
  stream_.cancel();
  readEngine();
  composer_->setIsWriting(false);
  updateBar();
}

void AIWriter::stepAIHistory(int delta) {
  auto body = history_.step(delta);
  if (!body) return;
  composer_->setBody(*body);
  // Version 0 is the body from before the first run, not AI text, so returning to it clears the AI
  // draft.
  composer_->setAIDraft(history_.cursor() == 0 ? std::nullopt : std::optional(composer_->body()));
  historyChanged();
}

void AIWriter::setError(std::optional<QString> error) {
  if (error == error_) return;
  error_ = std::move(error);
  updateBar();
}

void AIWriter::historyChanged() {
  composer_->setAIHistoryCount(history_.count());
  updateBar();
}

// ---- The bar ----

void AIWriter::readEngine() {
  // Without the model, the values last read stay in the bar.
  if (!app_) return;
  unavailable_ = app_->textGeneration().unavailableMessage();
  engineName_ = app_->textGeneration().engineName();
}

void AIWriter::refresh() {
  readEngine();
  updateBar();
}

// Builds a whole new bar and compares it with the old one, so the frequent calls during typing and
// streaming signal only real differences.
void AIWriter::updateBar() {
  const std::string body = composer_->body().toStdString();
  const std::string intent = intent_.toStdString();
  const bool writing = composer_->isWriting();
  const bool emptyBody = Unicode::trimmingWhiteSpace(body).empty();
  Bar bar;
  bar.unavailableMessage = unavailable_;
  bar.showsStarters = emptyBody && !writing;
  bar.startersForReply = isReply();
  bar.placeholder = AIWriterRules::placeholder(body, isReply());
  bar.actionTitle = AIWriterRules::actionTitle(intent, body);
  // The change tools and the action button alternate: over a body with text, typing an instruction
  // hides the tools and actionTitle() gives "Change".
  bar.showsChangeTools = !emptyBody && Unicode::trimmingSpaces(intent).empty();
  bar.status = status_.toStdString();
  // A single entry is just the starting body, with nothing to step to.
  bar.showsHistoryButtons = history_.count() >= 2 && !writing;
  bar.canUndo = history_.canUndo();
  bar.canRedo = history_.canRedo();
  bar.error = error_ ? error_->toStdString() : std::string();
  bar.showsError = error_.has_value();
  bar.showsFooter = !bar.showsError && composer_->showsAIText() && !writing;
  bar.footer = "Written on this computer by " + engineName_ + ". It can make mistakes, so read it before you send.";
  if (bar == bar_) return;
  bar_ = std::move(bar);
  Q_EMIT barChanged();
}

QVariantList AIWriter::starters() const {
  QVariantList list;
  // Uses the bar's stored choice rather than asking the composer, so the list matches the state
  // barChanged last announced.
  for (const auto& starter : bar_.startersForReply ? AIWriterRules::replyStarters() : AIWriterRules::newMailStarters())
    list.append(QVariantMap{{QStringLiteral("title"), q(starter.title)}, {QStringLiteral("symbol"), q(starter.symbol)}});
  return list;
}

QVariantList AIWriter::changeOptions() const {
  QVariantList list;
  for (const auto& option : AIWriterRules::changeOptions())
    list.append(QVariantMap{{QStringLiteral("title"), q(option.title)},
                            {QStringLiteral("symbol"), q(option.symbol)},
                            {QStringLiteral("status"), q(option.status)},
                            {QStringLiteral("instruction"), q(option.instruction)}});
  return list;
}

}  // namespace quillmere
