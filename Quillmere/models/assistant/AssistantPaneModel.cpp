#include "models/assistant/AssistantPaneModel.h"

#include <QVariantMap>

#include "models/ai/ChatHistory.h"
#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "models/base/Assign.h"

namespace quillmere {

namespace {

AssistantPaneTexts::TranscriptState stateOf(const std::vector<AssistantTurn>& turns) {
  if (turns.empty()) return {};
  return {turns.size(), turns.back().id.uuidString(), turns.back().text};
}

}  // namespace

AssistantPaneModel::AssistantPaneModel(QObject* parent) : QObject(parent), transcript_(new TranscriptModel(this)) {}

void AssistantPaneModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) {
    disconnect(app_, nullptr, this, nullptr);
    if (app_->assistant()) disconnect(app_->assistant(), nullptr, this, nullptr);
  }
  app_ = app;
  // What is on screen when the pane appears is its starting point: the
  // transcript does not move for it.
  state_ = {};
  scrolledFrom_ = {};
  setFollowsEnd(false);
  if (app_) {
    Assistant* a = app_->assistant();
    connect(a, &Assistant::turnsChanged, this, &AssistantPaneModel::followTurns);
    connect(a, &Assistant::draftChanged, this, &AssistantPaneModel::followDraft);
    connect(a, &Assistant::chatsChanged, this, &AssistantPaneModel::followChats);
    connect(a, &Assistant::showsHistoryChanged, this, &AssistantPaneModel::followHistory);
    connect(app_, &AppModel::accountsChanged, this, &AssistantPaneModel::refreshGreeting);
    state_ = stateOf(a->turns());
    scrolledFrom_ = state_;
    transcript_->apply(a->turns());
  } else {
    transcript_->apply({});
  }
  Q_EMIT appChanged();
  isAnswering_ = app_ && app_->assistant()->isAnswering();
  Q_EMIT stateChanged();
  followDraft();
  followChats();
  refreshGreeting();
  refreshEngine();
}

QVariantList AssistantPaneModel::suggestions() const {
  QVariantList list;
  for (const auto& suggestion : AssistantPaneTexts::kSuggestions)
    list.append(QVariantMap{{"symbol", QString::fromUtf8(suggestion.symbol.data(), suggestion.symbol.size())},
                            {"question", QString::fromUtf8(suggestion.question.data(), suggestion.question.size())}});
  return list;
}

void AssistantPaneModel::followTurns() {
  const auto& turns = app_->assistant()->turns();
  const bool shownBefore = showsTranscript();
  const bool answering = app_->assistant()->isAnswering();
  state_ = stateOf(turns);
  transcript_->apply(turns);
  if (shownBefore != showsTranscript() || answering != isAnswering_) {
    isAnswering_ = answering;
    Q_EMIT stateChanged();
  }
  // The empty state comes back: its greeting is read afresh.
  if (shownBefore && !showsTranscript()) refreshGreeting();
  // One decision per turn of the event loop, as a view decides per frame:
  // a question and its working answer arrive as two changes of one ask.
  if (!scrollPending_) {
    scrollPending_ = true;
    QMetaObject::invokeMethod(this, &AssistantPaneModel::decideScroll, Qt::QueuedConnection);
  }
}

void AssistantPaneModel::decideScroll() {
  scrollPending_ = false;
  const auto scroll = AssistantPaneTexts::scrollAfter(scrolledFrom_, state_);
  const bool shownAfresh = scrolledFrom_.turnCount == 0 || state_.turnCount == 0;
  scrolledFrom_ = state_;
  if (scroll != AssistantPaneTexts::Scroll::none) {
    // The rows of the change are laid out after this: the end is kept in
    // view until they are, and as the answer's last parts arrive.
    setFollowsEnd(true);
    Q_EMIT scrollRequested(scroll == AssistantPaneTexts::Scroll::animated);
  } else if (shownAfresh) {
    setFollowsEnd(false);
  }
}

void AssistantPaneModel::setFollowsEnd(bool follows) {
  if (assign(followsEnd_, follows)) Q_EMIT followsEndChanged();
}

void AssistantPaneModel::userScrolled() { setFollowsEnd(false); }

void AssistantPaneModel::followDraft() {
  const bool can = app_ && AssistantPaneTexts::canAsk(app_->assistant()->draft());
  if (assign(canAsk_, can)) Q_EMIT canAskChanged();
}

void AssistantPaneModel::followHistory() {
  // The history popover took the keyboard; when it closes (Escape, a click
  // outside, a chat opened) typing goes back to the question.
  if (app_ && !app_->assistant()->showsHistory()) Q_EMIT focusRequested();
}

void AssistantPaneModel::followChats() {
  QVariantList rows;
  if (app_) {
    const auto& chats = app_->assistant()->chats();
    const Date now = app_->now();
    const Calendar calendar = app_->calendar();
    for (size_t i = 0; i < chats.size() && i < kRecentChats; ++i)
      rows.append(QVariantMap{{"id", QString::fromStdString(chats[i].id.uuidString())},
                              {"title", QString::fromStdString(chats[i].title)},
                              {"date", QString::fromStdString(ChatHistory::rowDate(chats[i].updated, now, calendar))}});
  }
  if (recentChats_->setRecords(rows)) Q_EMIT recentChatsChanged();
}

void AssistantPaneModel::refreshGreeting() {
  QString text;
  if (app_) text = QString::fromStdString(AssistantPaneTexts::greeting(app_->now(), app_->calendar(), app_->accounts()));
  if (assign(greeting_, text)) Q_EMIT greetingChanged();
}

void AssistantPaneModel::refreshEngine() {
  std::optional<std::string> unavailable;
  std::string engine;
  if (app_) {
    unavailable = app_->textGeneration().unavailableMessage();
    if (!unavailable) engine = app_->textGeneration().engineName();
  } else {
    unavailable = "";
  }
  const QString text = QString::fromStdString(AssistantPaneTexts::subtitle(unavailable, engine));
  const bool notice = unavailable.has_value();
  if (subtitle_ != text || showsNotice_ != notice) {
    subtitle_ = text;
    showsNotice_ = notice;
    Q_EMIT engineChanged();
  }
}

void AssistantPaneModel::send() {
  if (!app_) return;
  // Untrimmed: the assistant trims, and refuses a blank question or one
  // asked while an answer works, leaving the field as it was.
  const std::string draft = app_->assistant()->draft();
  app_->assistant()->ask(draft, *app_->store(), app_->accounts());
  Q_EMIT focusRequested();
}

void AssistantPaneModel::stop() {
  if (app_) app_->assistant()->stop();
}

void AssistantPaneModel::ask(const QString& question) {
  if (app_) app_->assistant()->ask(question.toStdString(), *app_->store(), app_->accounts());
}

void AssistantPaneModel::newChat() {
  if (!app_) return;
  app_->assistant()->newChat();
  Q_EMIT focusRequested();
}

void AssistantPaneModel::openChat(const QString& id) {
  if (!app_) return;
  for (const AssistantChat& chat : app_->assistant()->chats()) {
    if (QString::fromStdString(chat.id.uuidString()) != id) continue;
    app_->assistant()->open(chat);
    return;
  }
}

void AssistantPaneModel::toggleHistory() {
  if (app_) app_->assistant()->setShowsHistory(!app_->assistant()->showsHistory());
}

void AssistantPaneModel::showHistory() {
  if (app_) app_->assistant()->setShowsHistory(true);
}

bool AssistantPaneModel::openCitation(const QString& link) {
  if (!app_) return false;
  const std::string text = link.toStdString();
  if (auto n = AssistantPaneTexts::citationNumber(text)) {
    const ThreadSummary* source = AssistantPaneTexts::citedSource(app_->assistant()->turns(), *n);
    if (!source) return false;
    const ThreadSummary thread = *source;  // opening closes the pane and may change the turns
    app_->open(thread);
    return true;
  }
  if (!AssistantPaneTexts::isOutsideLink(text)) return false;
  return app_->desktop().openURL(text);
}

void AssistantPaneModel::appeared() {
  refreshGreeting();
  refreshEngine();
  followChats();
  Q_EMIT focusRequested();
}

AppModel* AssistantPaneModel::app() const { return app_; }

Assistant* AssistantPaneModel::assistant() const { return app_ ? app_->assistant() : nullptr; }

}  // namespace quillmere
