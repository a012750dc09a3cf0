/*
 * Keeps what the reader pane shows in step with an AppModel. Signals from the app lead to refresh
 * methods, which work out a whole value from the app's current state and emit a change signal when
 * it differs from the one held. Message lists take a path of their own: the default expansion is
 * settled first, then rows and expansion go to messages_ together. A summary is streamed in by a
 * task, and summaryRun_ tells the callbacks of the current run from those of earlier ones. The app
 * may be null, which gives blank or default values.
 */
#include "models/reader/ReaderModel.h"

#include <memory>

#include "base/Unicode.h"
#include "engine/UserMessage.h"
#include "models/ai/MailAI.h"
#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "models/base/Assign.h"

namespace quillmere {

namespace {

QString qString(const std::string& text) { return QString::fromStdString(text); }

// Keeps the order, so comparing two results shows rows that moved as well as rows that came or
// went.
std::vector<std::int64_t> rowIDs(const std::vector<MessageDetail>& messages) {
  std::vector<std::int64_t> ids;
  ids.reserve(messages.size());
  for (const auto& message : messages) ids.push_back(message.id);
  return ids;
}

}  // namespace

ReaderModel::ReaderModel(QObject* parent) : QObject(parent) {}

ReaderModel::~ReaderModel() = default;

void ReaderModel::setApp(AppModel* app) {
  if (app == app_) return;
  // The old app's connections go before follow() makes new ones; otherwise its signals would still
  // refresh a pane that reads from another app.
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  app_ = app;
  follow();
  Q_EMIT appChanged();
}

// What the pane starts from when it is shown: the state as it stands, with
// no default expansion (that waits for the next change of the message list)
// and no summary.
void ReaderModel::follow() {
  threadID_ = openThreadID();
  messageIDs_.clear();
  summarizeRequest_ = 0;
  if (app_) {
    // With these ids noted, a later messagesChanged() with the same rows is not taken for a new
    // list and expands nothing.
    messageIDs_ = rowIDs(app_->messages());
    summarizeRequest_ = app_->summarizeRequest();
    messages_.setMessages(app_->messages());
    auto content = [this] { refreshContent(); };
    auto empty = [this] { refreshEmpty(); };
    auto header = [this] { refreshHeader(); };
    // Kept so that setApp() can undo them one by one.
    connections_ = {
        connect(app_, &AppModel::selectedIDsChanged, this, content),
        connect(app_, &AppModel::composerChanged, this, content),
        connect(app_, &AppModel::openThreadChanged, this, &ReaderModel::openThreadChanged),
        connect(app_, &AppModel::isTriagingChanged, this, content),
        connect(app_, &AppModel::mailboxChanged, this, content),
        connect(app_, &AppModel::folderChanged, this, content),
        connect(app_, &AppModel::searchTextChanged, this, content),
        connect(app_, &AppModel::threadsChanged, this, content),
        connect(app_, &AppModel::countsChanged, this, empty),
        connect(app_, &AppModel::messagesChanged, this, &ReaderModel::messagesChanged),
        connect(app_, &AppModel::accountsChanged, this, header),
        connect(&app_->followUpReminders(), &FollowUpReminders::followUpsChanged, this,
                &ReaderModel::refreshFollowUp),
        connect(app_, &AppModel::summarizeRequestChanged, this, &ReaderModel::summarizeRequested),
    };
  } else {
    messages_.setMessages({});
  }
  refreshContent();
  refreshHeader();
  refreshFollowUp();
  refreshCode();
}

// Empty both without an app and without an open conversation, so the two compare as equal.
std::optional<std::string> ReaderModel::openThreadID() const {
  if (!app_ || !app_->openThread()) return std::nullopt;
  return app_->openThread()->id();
}

// The refreshes come before the id check because the open conversation can change, its subject for
// one, and keep its id. The summary is dropped only when the id is another.
void ReaderModel::openThreadChanged() {
  refreshContent();
  refreshHeader();
  refreshFollowUp();
  refreshCode();
  auto id = openThreadID();
  if (id == threadID_) return;
  threadID_ = id;
  resetSummary();
}

void ReaderModel::messagesChanged() {
  // The expansion first: new rows arrive in their form, and their views are
  // not made collapsed only to be expanded at once.
  auto ids = rowIDs(app_->messages());
  // A loaded body or a changed read flag leaves the ids alone, and so leaves the expansion alone.
  if (ids != messageIDs_) {
    messageIDs_ = std::move(ids);
    applyDefaultExpansion();
  }
  // With the rows: the rows about to leave don't change form first.
  messages_.setMessages(app_->messages(), expanded_);
  refreshHeader();
  refreshCode();
}

void ReaderModel::refresh() {
  // The due state and text are worked out from app_->now(), so they can go stale with time alone;
  // this brings them up to date on demand.
  refreshFollowUp();
  refreshCode();
}

// ---- What shows ----

void ReaderModel::refreshContent() {
  auto content = app_ ? ReaderTexts::content(*app_) : ReaderTexts::Content::empty;
  if (assign(content_, content)) Q_EMIT contentChanged();
  QString composerID = app_ && app_->composer() ? qString(app_->composer()->id.uuidString()) : QString();
  if (assign(composerID_, composerID)) Q_EMIT composerIDChanged();
  auto bar = app_ ? ReaderTexts::bottomBar(*app_) : ReaderTexts::BottomBar::reply;
  if (assign(bottomBar_, bar)) Q_EMIT bottomBarChanged();
  // The empty look is worked out even while something else shows, so it is ready when the content
  // changes.
  refreshEmpty();
}

void ReaderModel::refreshHeader() {
  // Starts blank and is filled only for an open conversation, so closing one clears every field in
  // one signal.
  Header header;
  if (app_ && app_->openThread()) {
    const auto& messages = app_->messages();
    const std::string& subject = app_->openThread()->subject;
    header.subject = subject.empty() ? QStringLiteral("(no subject)") : qString(subject);
    header.participants = qString(ReaderTexts::participantsLine(messages));
    header.countText = qString(ReaderTexts::messageCountText(messages.size()));
    header.hasMessages = !messages.empty();
    // An empty summary_ string still counts as a summary here, which hides the offer from the
    // moment a run starts. An error hides it too, until resetSummary() clears it.
    header.showsSummarize =
        header.hasMessages && !summary_ && !summaryError_ && !app_->textGeneration().unavailableMessage();
    header.replyTargetName = qString(ReaderTexts::replyTargetName(messages, app_->accounts()));
  }
  if (assign(header_, header)) Q_EMIT headerChanged();
}

void ReaderModel::refreshFollowUp() {
  FollowUpLook look;
  if (app_ && app_->openThread()) {
    if (auto followUp = app_->followUp(*app_->openThread())) {
      // Read once, so that the due state, the text and the symbol agree even when the due time is
      // just passing.
      const Date now = app_->now();
      look.has = true;
      look.due = ReaderTexts::isDue(*followUp, now);
      look.text = qString(ReaderTexts::followUpText(*followUp, now, app_->calendar()));
      // Reads from a bare pointer up to the terminating zero, so followUpSymbol() must give
      // zero-terminated text.
      look.symbol = QString::fromUtf8(ReaderTexts::followUpSymbol(*followUp, now).data());
    }
  }
  if (assign(followUp_, look)) Q_EMIT followUpChanged();
}

void ReaderModel::refreshCode() {
  std::optional<ReaderTexts::FoundCode> code;
  if (app_ && app_->openThread()) code = ReaderTexts::signInCode(app_->messages());
  // The conversation id is part of the key, so the same code in two conversations gives two keys.
  // Built before code is moved from below.
  QString key = code ? qString(openThreadID().value_or("") + "\n" + code->code) : QString();
  bool changed = assign(code_, std::move(code));
  // assign() stands first on purpose: after "changed ||" it would be skipped whenever the code had
  // changed, and the key would stay old.
  changed = assign(codeKey_, key) || changed;
  if (changed) Q_EMIT codeChanged();
}

void ReaderModel::refreshEmpty() {
  EmptyLook look;
  if (app_) {
    const bool listIsEmpty = app_->threads().empty();
    look.title = qString(ReaderTexts::emptyTitle(listIsEmpty));
    look.details = !listIsEmpty;
    if (!listIsEmpty) {
      // An open folder gives the name; without one the mailbox's title is used.
      std::string place = app_->folder() ? app_->folder()->name() : std::string(title(app_->mailbox()));
      look.unreadLine = qString(ReaderTexts::unreadLine(ReaderTexts::emptyUnreadCount(*app_), place));
    }
  }
  if (assign(empty_, look)) Q_EMIT emptyChanged();
}

void ReaderModel::setShowsTranslation(bool shows) {
  if (assign(showsTranslation_, shows)) Q_EMIT showsTranslationChanged();
}

QString ReaderModel::translationText() const {
  return app_ ? qString(ReaderTexts::translationText(app_->messages())) : QString();
}

// ---- Expansion ----

void ReaderModel::applyDefaultExpansion() {
  if (!app_ || !app_->openThread()) return;
  const std::string id = app_->openThread()->id();
  // The default is applied once per conversation. A reply arriving later leaves the user's toggles
  // as they are and comes in collapsed.
  if (expandedThread_ == id) return;
  const auto& messages = app_->messages();
  // Returns before the conversation is noted as done, so messages that load later still get their
  // default expansion.
  if (messages.empty()) return;
  expandedThread_ = id;
  expanded_.clear();
  for (const auto& message : messages)
    if (message.isUnread) expanded_.insert(message.id);
  // The list runs oldest first, so this is the newest message, open even when read. With 1, 2, 3
  // and only 2 unread, 2 and 3 are expanded.
  expanded_.insert(messages.back().id);
}

void ReaderModel::toggle(qint64 rowID) {
  // erase() gives 0 when the id was not in the set, and then it is added. A conversation's only
  // message stays expanded either way, by the rule in ReaderMessageList.
  if (!expanded_.erase(rowID)) expanded_.insert(rowID);
  messages_.setExpanded(expanded_);
}

// ---- The summary ----

void ReaderModel::summarize() {
  if (!app_) return;
  summaryTask_.cancel();
  summaryError_.reset();
  auto id = openThreadID();
  if (id) {
    // A stored summary is shown at once, under the name of the engine that wrote it, and no new
    // run starts.
    auto cached = app_->threadSummaries().find(*id);
    if (cached != app_->threadSummaries().end()) {
      summaryEngine_ = cached->second.engine;
      isSummarizing_ = false;
      setSummary(cached->second.text);
      return;
    }
  }
  // Both callbacks keep a copy of this id and do nothing once summaryRun_ has moved on, so late
  // text from an earlier run can't overwrite a newer one.
  summaryRun_ = UUID::random();
  const UUID run = summaryRun_;
  isSummarizing_ = true;
  summaryEngine_ = app_->textGeneration().engineName();
  // An empty string, not an empty optional: a summary exists but has no text yet. The engine and
  // isSummarizing_ are set first because this call emits summaryChanged.
  setSummary(std::string());
  auto request = MailAI::summaryRequest(app_->messages(), app_->calendar());
  // Shared by the two callbacks so the closing one knows the last text. Each piece replaces the
  // one before: the stream gives the text so far, not additions.
  auto latest = std::make_shared<std::string>();
  summaryTask_.follow(
      this, app_->textGeneration().start(request.instructions, request.prompt, request.localBudget),
      [this, run, latest](std::string text) {
        if (run != summaryRun_) return;
        *latest = text;
        setSummary(std::move(text));
      },
      [this, run, latest, id, engine = summaryEngine_](std::exception_ptr error) {
        if (run != summaryRun_) return;
        const bool blank = Unicode::trimmingWhiteSpace(*latest).empty();
        // On an error the part that arrived stays beside the message; if it was only white space,
        // the message stands alone.
        if (error && !isCancellation(error))
          return endSummary(blank ? std::nullopt : std::optional(*latest), userMessage(error));
        if (blank) return endSummary(std::nullopt, std::string(kEmptySummary));
        // Stored under the conversation and engine the run began with, both captured at the start.
        // The app is checked again since it may have been unset meanwhile.
        if (id && app_) app_->summaries().storeSummary(*id, {*latest, engine});
        endSummary(*latest, std::nullopt);
      });
}

void ReaderModel::endSummary(std::optional<std::string> summary, std::optional<std::string> error) {
  // All three fields are set before the signal, so a listener never sees a finished summary still
  // marked as running. The header comes last because it reads the summary and the error.
  summaryError_ = std::move(error);
  isSummarizing_ = false;
  summary_ = std::move(summary);
  Q_EMIT summaryChanged();
  refreshHeader();
}

void ReaderModel::resetSummary() {
  // Changed before the cancel, so a callback that comes during or after it no longer matches and
  // can't bring the old summary back.
  summaryRun_ = UUID::random();
  summaryTask_.cancel();
  // Noted before the fields are cleared; with nothing to clear, no signal is sent.
  bool changed = summary_ || summaryError_ || isSummarizing_;
  summary_.reset();
  summaryError_.reset();
  isSummarizing_ = false;
  if (changed) Q_EMIT summaryChanged();
  refreshHeader();
}

void ReaderModel::setSummary(std::optional<std::string> summary) {
  // Used for the empty start, each streamed piece and a stored summary; unlike endSummary() it
  // leaves the error and isSummarizing_ to the caller.
  summary_ = std::move(summary);
  Q_EMIT summaryChanged();
  refreshHeader();
}

// The "Summarize Conversation" command: nothing while a run streams or no
// conversation is open.
void ReaderModel::summarizeRequested() {
  int request = app_->summarizeRequest();
  if (request == summarizeRequest_) return;
  // Noted even when nothing is started, so a request made during a run is used up and does not
  // start another one afterwards.
  summarizeRequest_ = request;
  if (app_->openThread() && !isSummarizing_) summarize();
}

// ---- Actions ----

void ReaderModel::cancelFollowUp() {
  // The look is not cleared here; refreshFollowUp() is connected to followUpsChanged and works it
  // out again from the app.
  if (app_ && app_->openThread()) app_->cancelFollowUp(*app_->openThread());
}

void ReaderModel::reply() {
  if (app_) app_->reply(false);
}

AppModel* ReaderModel::app() const { return app_; }

}  // namespace quillmere
