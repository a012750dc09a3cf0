/*
 * Turns one assistant turn into the strings, rows and flags that a view binds to, and carries the
 * view's clicks back out. A change of input leads either to refresh(), which picks the turn and
 * stops when it equals the one on show, or straight to update(false), which reuses the last parse.
 * update() works from turn_ to answer_ and from there to the shown values, emitting a signal only
 * where a value differs. Archiving touches only archived_ and then runs updateRows(), so it costs
 * no parse. Actions arrive as ids and are looked up in answer_ or followUps_, so an id from an
 * older state finds nothing.
 */
#include "models/assistant/AnswerViewModel.h"

#include <QVariantMap>

#include "assistant/AnswerCitations.h"
#include "base/Unicode.h"
#include "models/app/AppModel.h"
#include "models/app/Assistant.h"
#include "models/base/Assign.h"
#include "models/commands/Commands.h"

namespace quillmere {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A blank note makes rowText fall back to the subject, so "2 | fyi |" on a thread "About b" shows
// "About b". An item without a code gets an empty string, since the row has no optional fields.
AnswerItemRow makeRow(const AssistantAnswer::Item& item, bool archived, Date now, const Calendar& calendar) {
  const AnswerTexts::TagLook look = AnswerTexts::tagLook(item.tag);
  AnswerItemRow row;
  row.id = qs(item.id());
  row.name = qs(AnswerTexts::displayName(item.thread.sender));
  row.email = qs(item.thread.sender.email);
  row.unread = item.thread.isUnread;
  row.subject = qs(AnswerTexts::subjectText(item.thread.subject));
  row.note = qs(item.note);
  row.code = qs(item.code.value_or(""));
  row.tagTitle = qs(std::string(title(item.tag)));
  row.tagColor = qs(look.color);
  row.tagSymbol = qs(look.symbol);
  row.stripeOpacity = look.stripeOpacity;
  row.archived = archived;
  row.dateText = archived ? QStringLiteral("Archived") : qs(AnswerTexts::itemDateText(item.thread.date, now, calendar));
  row.accessibleLabel = qs(AnswerTexts::cardAccessibleLabel(item));
  row.rowText = item.note.empty() ? row.subject : row.note;
  return row;
}

}  // namespace

// The three item models are children of this object, which frees them. They are made once and
// refilled through apply(), never replaced, because their properties are declared CONSTANT and a
// binding would not notice a new pointer.
AnswerViewModel::AnswerViewModel(QObject* parent)
    : QObject(parent),
      needsYou_(new AnswerItemsModel(this)),
      worthReading_(new AnswerItemsModel(this)),
      updates_(new AnswerItemsModel(this)) {}

AnswerViewModel::~AnswerViewModel() = default;

void AnswerViewModel::setApp(AppModel* app) {
  if (app == app_) return;
  app_ = app;
  follow();
  Q_EMIT appChanged();
  refresh();
}

void AnswerViewModel::setTurnID(const QString& id) {
  if (id == turnID_) return;
  turnID_ = id;
  // While this holds no value, refresh() looks nothing up in the assistant.
  turnUUID_ = UUID::parse(id.toStdString());
  Q_EMIT turnIDChanged();
  refresh();
}

void AnswerViewModel::setIsLatest(bool latest) {
  if (latest == isLatest_) return;
  isLatest_ = latest;
  Q_EMIT isLatestChanged();
  // Being the latest answer affects which elements show, not what the text parses to, so the last
  // parse is reused.
  update(false);
}

void AnswerViewModel::setAccent(const QColor& accent) {
  if (accent == accent_) return;
  accent_ = accent;
  Q_EMIT accentChanged();
  // The link colour is written into the summary's markup, yet update() compares only the source
  // text. Clearing the source makes a non-empty summary differ from it, which forces the links to
  // be rebuilt.
  summarySource_.clear();
  update(false);
}

// The copy kept here wins over turnID from now on; nothing clears it again.
void AnswerViewModel::setTurn(const Turn& turn) {
  explicitTurn_ = turn;
  refresh();
}

// These two only store the function. Texts already on show keep their dates until the next
// update().
void AnswerViewModel::setClock(Clock clock) { clock_ = std::move(clock); }
void AnswerViewModel::setCalendar(std::function<Calendar()> calendar) { calendar_ = std::move(calendar); }

Date AnswerViewModel::now() const {
  if (clock_) return clock_();
  return app_ ? app_->now() : Date::now();
}

Calendar AnswerViewModel::calendar() const {
  if (calendar_) return calendar_();
  return app_ ? app_->calendar() : Calendar::current();
}

// The old connection goes first, or a former assistant would go on calling refresh() and a
// repeated call would connect twice. Disconnecting a connection that was never made does no harm.
void AnswerViewModel::follow() {
  QObject::disconnect(turnsConnection_);
  if (app_ && app_->assistant())
    turnsConnection_ = connect(app_->assistant(), &Assistant::turnsChanged, this, &AnswerViewModel::refresh);
}

// Every answer of a transcript hears every streamed element; only the one
// whose turn changed parses again.
void AnswerViewModel::refresh() {
  // This points into explicitTurn_ or into the assistant's own list, so it is used only until the
  // turn is copied below.
  const Turn* turn = explicitTurn_ ? &*explicitTurn_ : nullptr;
  if (!turn && turnUUID_ && app_ && app_->assistant()) {
    for (const auto& candidate : app_->assistant()->turns()) {
      if (candidate.id == *turnUUID_) {
        turn = &candidate;
        break;
      }
    }
  }
  if (!turn) return;  // a turn that went away keeps its last look until the view goes
  // The number of sources is compared as well as the turn, because the sources are an input of the
  // parse: a differing count leads to a fresh parse even when the turns compare equal.
  if (turn_ && *turn_ == *turn && sourceCount_ == turn->sources.size()) return;
  turn_ = *turn;
  sourceCount_ = turn_->sources.size();
  update(true);
}

// The order matters: elements_ is settled before the follow-ups, which depend on it, and answer_
// before everything drawn from it. The time is read once, so the parse and the chips agree on
// "now".
void AnswerViewModel::update(bool reparse) {
  if (!turn_) return;
  const Date at = now();
  if (reparse) answer_ = AssistantAnswer::parse(turn_->text, turn_->sources, at);

  bool changed = assign(elements_, AnswerTexts::elements(*turn_, answer_, isLatest_));
  // The |= runs assign() whatever the first result was; a short-circuiting || would leave working_
  // stale whenever the elements had changed.
  changed |= assign(working_, turn_->isWorking);
  if (changed) Q_EMIT elementsChanged();

  // A streamed element that only adds items leaves the summary text alone, and then the citations
  // are not linked again.
  if (answer_.summary != summarySource_ || summary_.isEmpty() != answer_.summary.empty()) {
    summarySource_ = answer_.summary;
    const std::string linked =
        answer_.summary.empty() ? std::string()
                                : AnswerCitations::linkCitations(answer_.summary, accent_.name().toStdString());
    // In a body, whose blocks take their line spacing from the style sheet
    // as they are read. Wrapped here rather than in the view: a string made
    // in a binding on every streamed element fills the QML engine's heap,
    // and a collection then falls in the stream.
    if (assign(summary_, linked.empty() ? QString() : QStringLiteral("<body>") + qs(linked) + QStringLiteral("</body>")))
      Q_EMIT summaryChanged();
  }
  if (assign(error_, qs(Unicode::repaired(turn_->error.value_or(""))))) Q_EMIT errorChanged();
  if (assign(chips_, AnswerTexts::statChips(answer_, at, calendar()))) Q_EMIT chipsChanged();
  updateRows();
  // The chips are emptied whenever the follow-ups are hidden, so chooseFollowUp() cannot act on a
  // chip that is not on show.
  if (assign(followUps_, elements_.followUps ? AnswerTexts::followUps(answer_) : std::vector<AnswerTexts::FollowUp>{}))
    Q_EMIT followUpsChanged();

  // Two items give "acct|a\nacct|b\n". A new item or a new order changes the string; an archived
  // mark does not.
  QString ids;
  for (const auto& item : answer_.items) ids += qs(item.id()) + QLatin1Char('\n');
  if (assign(itemIDs_, ids)) Q_EMIT itemIDsChanged();
}

// Called after a parse and after archiving. It rebuilds the rows from answer_ and archived_, which
// is how a mark reaches a card without a parse.
void AnswerViewModel::updateRows() {
  const Date at = now();
  const Calendar cal = calendar();
  auto rows = [&](const std::vector<AssistantAnswer::Item>& items) {
    std::vector<AnswerItemRow> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(makeRow(item, archived_.contains(item.id()), at, cal));
    return out;
  };
  needsYou_->apply(rows(answer_.needsYou()));
  worthReading_->apply(rows(answer_.worthReading()));
  const auto updates = answer_.updates();
  updates_->apply(rows(updates));

  // The title counts all updates but the button counts those still unmarked: three updates with
  // one archived keep a title of 3 beside "Archive all 2".
  const size_t pending = AnswerTexts::pending(updates, archived_).size();
  QVariantList stack;
  for (size_t i = 0; i < updates.size() && i < 4; ++i) {
    const Address& sender = updates[i].thread.sender;
    stack.push_back(QVariantMap{{QStringLiteral("name"), qs(sender.name)}, {QStringLiteral("email"), qs(sender.email)}});
  }
  bool changed = assign(updatesTitle_, qs(AnswerTexts::updatesTitle(updates.size())));
  changed |= assign(updatesNames_, qs(AnswerTexts::senderNames(updates)));
  changed |= assign(updatesStatus_, qs(AnswerTexts::updatesStatus(pending > 0)));
  changed |= assign(archiveAllTitle_, qs(AnswerTexts::archiveAllTitle(pending)));
  changed |= assign(pendingCount_, pending);
  changed |= assign(stackAddresses_, stack);
  if (changed) Q_EMIT updatesGroupChanged();
}

QVariantList AnswerViewModel::chips() const {
  QVariantList list;
  for (const auto& chip : chips_)
    list.push_back(QVariantMap{{QStringLiteral("mark"), qs(chip.mark)}, {QStringLiteral("text"), qs(chip.text)}});
  return list;
}

// Only what the view draws goes out. The question and the thread to reply to stay in followUps_,
// and the view hands back the id to choose them.
QVariantList AnswerViewModel::followUps() const {
  QVariantList list;
  for (const auto& chip : followUps_) {
    list.push_back(QVariantMap{{QStringLiteral("id"), qs(chip.id)},
                               {QStringLiteral("symbol"), qs(chip.symbol)},
                               {QStringLiteral("text"), qs(chip.text)}});
  }
  return list;
}

// The pointer leads into answer_.items and is valid only until the next parse. Null means that no
// item has this id.
const AssistantAnswer::Item* AnswerViewModel::item(const QString& id) const {
  const std::string key = id.toStdString();
  for (const auto& item : answer_.items)
    if (item.id() == key) return &item;
  return nullptr;
}

void AnswerViewModel::open(const QString& id) {
  if (const auto* found = item(id); found && app_) app_->open(found->thread);
}

namespace {

// A card's buttons, in the order it shows them.
constexpr CommandID kCardCommands[] = {CommandID::reply, CommandID::archive};

}  // namespace

// The ids given out here come back as the action of runCardAction(), which resolves them on the
// same surface.
QVariantList AnswerViewModel::cardActions() {
  QVariantList actions;
  for (CommandID command : kCardCommands) {
    const ShownCommand shown = Commands::shown(command, Surface::answer);
    actions.push_back(QVariantMap{{QStringLiteral("id"), qs(shown.id)},
                                  {QStringLiteral("title"), qs(shown.title)},
                                  {QStringLiteral("symbol"), qs(shown.symbol)}});
  }
  return actions;
}

void AnswerViewModel::runCardAction(const QString& id, const QString& action) {
  const auto* found = item(id);
  const auto command = Commands::onSurface(action.toStdString(), Surface::answer);
  if (!found || !command) return;
  // Archiving takes its own path because it must also mark the thread; the other commands leave
  // archived_ alone. The braces copy the thread into a new vector, so it no longer depends on
  // answer_.
  if (*command == CommandID::archive) return archiveThreads({found->thread});
  if (app_) Commands::runOnAnswer(*app_, *command, {found->thread});
}

void AnswerViewModel::archive(const QString& id) {
  if (const auto* found = item(id)) archiveThreads({found->thread});
}

// The threads are gathered before anything is archived, since marking them changes what counts as
// pending. With none left no command runs at all, so an earlier toast stays as it was.
void AnswerViewModel::archivePending() {
  std::vector<ThreadSummary> threads;
  for (const auto& item : AnswerTexts::pending(answer_.updates(), archived_)) threads.push_back(item.thread);
  if (!threads.empty()) archiveThreads(threads);
}

// Marked unless the store refused it (one already out of the inbox is
// archived all the same); Undo keeps the marks.
void AnswerViewModel::archiveThreads(const std::vector<ThreadSummary>& threads) {
  const auto refused = app_ ? Commands::runOnAnswer(*app_, CommandID::archive, threads) : std::set<std::string>{};
  for (const auto& thread : threads)
    if (!refused.contains(thread.id())) archived_.insert(thread.id());
  // The marks feed neither the parse nor the choice of elements, so the rows and the updates group
  // are all that need redoing.
  updateRows();
}

void AnswerViewModel::copyCode(const QString& code) {
  // "482 913" on the card is copied as "482913".
  if (app_) app_->desktop().copyToClipboard(Unicode::removingWhiteSpace(code.toStdString()));
}

void AnswerViewModel::chooseFollowUp(const QString& id) {
  const std::string key = id.toStdString();
  for (const auto& chip : followUps_) {
    if (chip.id != key) continue;
    // A chip with a thread opens a reply to it; one without hands its question to whoever listens
    // to askRequested().
    if (chip.replyTo) {
      if (app_) app_->reply(*chip.replyTo);
    } else {
      Q_EMIT askRequested(qs(chip.question));
    }
    return;
  }
}

// Defined here because the header only forward-declares AppModel, and QPointer needs the full type
// to convert.
AppModel* AnswerViewModel::app() const { return app_; }

}  // namespace quillmere
