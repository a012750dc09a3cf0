/*
 * Turns the open conversation into the reader's toolbar: a copy of the conversation plus four
 * menus whose entries carry the function they run. Attaching an application model connects its
 * change signals to one rebuild, which empties everything, refills it if a conversation is open
 * and no composer fills the reader, and then announces the change. The view receives the menus as
 * plain rows without functions and hands back an id, which is looked up in the stored entries to
 * find the action. Reply, archive and trash skip the menus and run a command on the same stored
 * conversation. The application model is held through a QPointer, so an action left over after its
 * destruction does nothing.
 */
#include "models/reader/ReaderToolbarModel.h"

#include "models/app/AppModel.h"
#include "models/reader/ReaderModel.h"
#include "models/app/EventSuggestion.h"
#include "models/reader/ReaderTexts.h"
#include "models/base/SnoozeOption.h"
#include "models/commands/Commands.h"

namespace quillmere {

namespace {

using Entry = ReaderToolbarModel::Entry;

// These helpers fill Entry by position: kind, title, symbol, id, items, run. Reordering the
// struct's fields would still compile in places and put texts in the wrong ones.
Entry header(std::string title) { return {"header", std::move(title), {}, {}, {}, {}}; }
Entry separator() { return {"separator", {}, {}, {}, {}, {}}; }
// The parameters start with the id, while Entry stores it after the symbol.
Entry item(std::string id, std::string title, std::string symbol, std::function<void()> run) {
  return {"item", std::move(title), std::move(symbol), std::move(id), {}, std::move(run)};
}

// What a toolbar entry of the registry runs: the call on the conversation.
std::function<void()> running(const QPointer<AppModel>& app, CommandCall call, const ThreadSummary& thread) {
  // The conversation is captured by value, so the entry keeps acting on it even if another one is
  // opened before the next rebuild. The captured QPointer turns null when the application model is
  // destroyed.
  return [app, call = std::move(call), thread] {
    if (app) Commands::run(*app, call, thread);
  };
}

// A command of the registry as the toolbar words it.
Entry command(const QPointer<AppModel>& app, CommandCall call, const ThreadSummary& thread,
              const CommandScope& scope) {
  // The id is read here before the call is moved into the action below. The shown id becomes the
  // entry's id, the key by which run() finds it.
  ShownCommand shown = Commands::shown(call.id, Surface::toolbar, scope);
  return item(std::move(shown.id), std::move(shown.title), std::move(shown.symbol),
              running(app, std::move(call), thread));
}

std::string_view title(FollowUpOption option) {
  switch (option) {
    case FollowUpOption::oneDay: return "In 1 day";
    case FollowUpOption::threeDays: return "In 3 days";
    case FollowUpOption::oneWeek: return "In 1 week";
  }
  // Reached for a value outside the three cases, so the function returns a text for that too.
  return "In 1 day";
}

// The mailboxes whose conversations are out of the inbox.
bool isOutOfInbox(Mailbox mailbox) {
  return mailbox == Mailbox::archive || mailbox == Mailbox::trash || mailbox == Mailbox::junk ||
         mailbox == Mailbox::snoozed;
}

// Searches depth first and returns the first match, so ids must differ across everything searched.
// A submenu's own id never matches, but its items do. The pointer reaches into the given vector
// and is valid until that vector changes.
const Entry* find(const std::vector<Entry>& entries, const std::string& id) {
  for (const auto& entry : entries) {
    if (entry.kind == "item" && entry.id == id) return &entry;
    if (const Entry* inner = find(entry.items, id)) return inner;
  }
  return nullptr;
}

}  // namespace

ReaderToolbarModel::ReaderToolbarModel(QObject* parent) : QObject(parent) {}

void ReaderToolbarModel::setApp(AppModel* app) {
  // Setting the same model again neither reconnects nor emits anything.
  if (app == app_) return;
  // Without this the previous model, if still alive, would go on triggering rebuilds after the
  // switch.
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  app_ = app;
  if (app_) {
    auto rebuild = [this] { this->rebuild(); };
    // The loop over a braced list needs all the signals to have the same pointer type; one with
    // other parameters has to be connected separately. Whatever the menus come to depend on must
    // be announced by a signal connected here, or they go stale.
    for (auto signal : {&AppModel::openThreadChanged, &AppModel::composerChanged, &AppModel::mailboxChanged,
                        &AppModel::folderChanged, &AppModel::accountsChanged, &AppModel::userFoldersChanged,
                        &AppModel::pinnedIDsChanged, &AppModel::followUpsChanged, &AppModel::messagesChanged,
                        &AppModel::showsThreadAssistantChanged})
      connections_.push_back(connect(app_, signal, this, rebuild));
  }
  Q_EMIT appChanged();
  // Runs for a null model too, which empties the menus and tells the view.
  rebuild();
}

void ReaderToolbarModel::rebuild() {
  // Everything is cleared first, so no item of the previous conversation survives when the
  // condition below fails.
  thread_.reset();
  reply_.clear();
  folder_.clear();
  snooze_.clear();
  more_.clear();
  usesLabels_ = false;
  // Items only over an open conversation, unless a composer fills the reader.
  if (app_ && app_->openThread() && !ReaderTexts::showsFullComposer(*app_)) {
    thread_ = app_->openThread();
    // Must come before the menus are built: the folder and More menus read this member for their
    // sections and wording.
    usesLabels_ = app_->usesLabels(thread_->accountID);
    QPointer<AppModel> app = app_;
    reply_ = {command(app, CommandCall::plain(CommandID::replyAll), *thread_, {}),
              command(app, CommandCall::plain(CommandID::forward), *thread_, {})};
    folder_ = buildFolderMenu(*thread_);
    snooze_ = buildSnoozeMenu(*thread_);
    more_ = buildMoreMenu(*thread_);
  }
  // Emitted on every rebuild, also when the toolbar ends up empty, since that is how the view
  // learns that its items are gone.
  Q_EMIT changed();
}

bool ReaderToolbarModel::showsMoveToInbox() const { return app_ && isOutOfInbox(app_->mailbox()); }

// Title, symbol and action all ask this method, so the button does what it says. It reads the
// model's current mailbox instead of a value stored at the rebuild; with no model it gives
// Archive.
CommandID ReaderToolbarModel::archiveCommand() const {
  return showsMoveToInbox() ? CommandID::moveToInbox : CommandID::archive;
}

QString ReaderToolbarModel::archiveTitle() const {
  return QString::fromStdString(Commands::shown(archiveCommand(), Surface::toolbar).title);
}

QString ReaderToolbarModel::archiveSymbol() const {
  return QString::fromStdString(Commands::shown(archiveCommand(), Surface::toolbar).symbol);
}

QString ReaderToolbarModel::archiveHelp() const {
  return showsMoveToInbox() ? QStringLiteral("Put it back in your inbox")
                            : QStringLiteral("Archive: out of your inbox, still searchable (E)");
}

QString ReaderToolbarModel::folderHelp() const {
  return usesLabels_ ? QStringLiteral("Label or move this conversation") : QStringLiteral("Move to a folder");
}

QString ReaderToolbarModel::assistantHelp() const {
  return assistantShown() ? QStringLiteral("Close the assistant (Ctrl+Alt+J)")
                          : QStringLiteral("Summary, suggestions and questions about this email (Ctrl+Alt+J)");
}

std::vector<Entry> ReaderToolbarModel::buildFolderMenu(const ThreadSummary& thread) const {
  QPointer<AppModel> app = app_;
  // The scope points at the caller's conversation and serves for wording during the build; the
  // entries' actions capture a copy of the conversation instead. The false is the pinned state,
  // which buildMoreMenu looks up.
  const CommandScope scope{&thread, false, usesLabels_};
  std::vector<Entry> entries;
  if (usesLabels_) {
    entries.push_back(header("Add a label"));
    for (const auto& folder : app_->labelTargets(thread.accountID)) {
      // The prefix keeps ids apart when a folder is offered twice: folder 7 is "label:7" here and
      // "move:7" further down.
      entries.push_back(item("label:" + std::to_string(folder.id), folder.displayPath(), {},
                             running(app, CommandCall::label(folder), thread)));
    }
    Entry newLabel = command(app, CommandCall::plain(CommandID::newFolder), thread, scope);
    // Label accounts use the same command as New Folder under another id. The action is unchanged;
    // folder accounts get the entry with its own id further down, so a menu holds one or the
    // other.
    newLabel.id = "newLabel";
    entries.push_back(std::move(newLabel));
  }
  if (app_->folder() && app_->folder()->accountID == thread.accountID) {
    // A copy, so that the entry still removes this folder if the user has moved on to another by
    // the time it runs. The account check above keeps a folder of another account from being
    // offered.
    const FolderRecord shown = *app_->folder();
    std::string title = (usesLabels_ ? "Remove Label \u201C" : "Remove from \u201C") + shown.name() + "\u201D";
    entries.push_back(item("remove", title, {}, [app, shown, thread] {
      if (app) app->removeLabel(shown, thread);
    }));
  }
  entries.push_back(header(usesLabels_ ? "Move out of the inbox to" : "Move to"));
  for (const auto& folder : app_->moveTargets(thread.accountID)) {
    entries.push_back(item("move:" + std::to_string(folder.id), folder.displayPath(), {},
                           running(app, CommandCall::moveTo(folder), thread)));
  }
  if (!usesLabels_) entries.push_back(command(app, CommandCall::plain(CommandID::newFolder), thread, scope));
  entries.push_back(command(app, CommandCall::plain(CommandID::junk), thread, scope));
  return entries;
}

std::vector<Entry> ReaderToolbarModel::buildSnoozeMenu(const ThreadSummary& thread) const {
  QPointer<AppModel> app = app_;
  std::vector<Entry> entries;
  for (auto option : EnumCases<SnoozeOption>::all) {
    // The id is built from the option's raw value, so a new option gets its entry and a distinct
    // id without a change here.
    entries.push_back(item("snooze:" + std::string(rawValue(option)), Commands::snoozeTitle(option, Surface::toolbar),
                           {}, running(app, CommandCall::snooze(option), thread)));
  }
  return entries;
}

std::vector<Entry> ReaderToolbarModel::buildMoreMenu(const ThreadSummary& thread) const {
  QPointer<AppModel> app = app_;
  std::vector<Entry> entries;
  const CommandScope scope{&thread, app_->pinnedIDs().count(thread.id()) > 0, usesLabels_};
  for (CommandID id : {CommandID::toggleStar, CommandID::toggleUnread, CommandID::togglePin})
    entries.push_back(command(app, CommandCall::plain(id), thread, scope));
  entries.push_back(separator());
  // A conversation with a reminder gets the cancel entry in the very place where one without gets
  // the submenu, so the entries after it keep their positions.
  if (app_->followUp(thread)) {
    entries.push_back(item("cancelFollowUp", "Cancel Follow-up Reminder", {}, [app, thread] {
      if (app) app->cancelFollowUp(thread);
    }));
  } else {
    const ShownCommand followUp = Commands::shown(CommandID::followUp, Surface::toolbar, scope);
    Entry submenu{"submenu", followUp.title, {}, followUp.id, {}, {}};
    for (auto option : kAllFollowUpOptions) {
      // The day count makes the id distinct within the submenu and, after the command's id and a
      // colon, from the other entries.
      submenu.items.push_back(item(followUp.id + ":" + std::to_string(days(option)), std::string(title(option)), {},
                                   running(app, CommandCall::followUp(option), thread)));
    }
    entries.push_back(std::move(submenu));
  }
  entries.push_back(separator());
  if (auto suggestion = app_->eventSuggestion()) {
    // The suggestion is copied into the action, so the event added is the one named in the title
    // even if the model's suggestion has changed since.
    entries.push_back(item("calendar", "Add \u201C" + dateText(*suggestion, app_->calendar()) + "\u201D to Calendar", {},
                           [app, thread, suggestion = *suggestion] {
                             if (app) app->addToCalendar(thread, suggestion.date, suggestion.hasTime);
                           }));
  }
  entries.push_back(command(app, CommandCall::plain(CommandID::reminders), thread, scope));
  return entries;
}

MenuRows ReaderToolbarModel::toMenu(const std::vector<Entry>& entries) {
  MenuRows menu;
  for (const auto& entry : entries) {
    MenuRow value;
    value.kind = QString::fromStdString(entry.kind);
    value.title = QString::fromStdString(entry.title);
    value.symbol = QString::fromStdString(entry.symbol);
    value.id = QString::fromStdString(entry.id);
    // Submenus are converted by recursion, which ends at entries without items. The run function
    // is not carried over; the id is the row's link back to it.
    value.items = toMenu(entry.items);
    menu.append(std::move(value));
  }
  return menu;
}

void ReaderToolbarModel::run(const QString& id) {
  const std::string key = id.toStdString();
  for (const auto* menu : {&reply_, &folder_, &snooze_, &more_}) {
    if (const Entry* entry = find(*menu, key)) {
      // The entry lives in a vector that rebuild() clears. Marking as junk, for one, closes the
      // conversation and empties all four menus while the action is still running, so the action
      // is called through a copy that keeps its captures alive.
      auto action = entry->run;  // the action may rebuild the menus
      if (action) action();
      return;
    }
  }
}

void ReaderToolbarModel::reply() {
  // Both checks are needed: the QPointer clears itself when the model is destroyed, without a
  // rebuild, so thread_ can still hold a conversation.
  if (app_ && thread_) Commands::run(*app_, CommandCall::plain(CommandID::reply), thread_);
}

void ReaderToolbarModel::archive() {
  // The command is chosen at the moment of the click, from the mailbox shown then.
  if (app_ && thread_) Commands::run(*app_, CommandCall::plain(archiveCommand()), thread_);
}

void ReaderToolbarModel::moveToTrash() {
  if (app_ && thread_) Commands::run(*app_, CommandCall::plain(CommandID::trash), thread_);
}

void ReaderToolbarModel::toggleAssistant() {
  // Needs no open conversation. The model's change signal leads back to rebuild(), whose changed()
  // refreshes the button and its help text.
  if (app_) app_->setShowsThreadAssistant(!app_->showsThreadAssistant());
}

AppModel* ReaderToolbarModel::app() const { return app_; }

bool ReaderToolbarModel::assistantShown() const { return app_ && app_->showsThreadAssistant(); }

}  // namespace quillmere
