#include "models/reader/ReaderToolbarModel.h"

#include "models/app/AppModel.h"
#include "models/reader/ReaderModel.h"
#include "models/app/EventSuggestion.h"
#include "models/reader/ReaderTexts.h"
#include "models/base/SnoozeOption.h"

namespace quillmere {

namespace {

using Entry = ReaderToolbarModel::Entry;

Entry header(std::string title) { return {"header", std::move(title), {}, {}, {}, {}}; }
Entry separator() { return {"separator", {}, {}, {}, {}, {}}; }
Entry item(std::string id, std::string title, std::string symbol, std::function<void()> run) {
  return {"item", std::move(title), std::move(symbol), std::move(id), {}, std::move(run)};
}

std::string_view title(FollowUpOption option) {
  switch (option) {
    case FollowUpOption::oneDay: return "In 1 day";
    case FollowUpOption::threeDays: return "In 3 days";
    case FollowUpOption::oneWeek: return "In 1 week";
  }
  return "In 1 day";
}

// The mailboxes whose conversations are out of the inbox.
bool isOutOfInbox(Mailbox mailbox) {
  return mailbox == Mailbox::archive || mailbox == Mailbox::trash || mailbox == Mailbox::junk ||
         mailbox == Mailbox::snoozed;
}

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
  if (app == app_) return;
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  app_ = app;
  if (app_) {
    auto rebuild = [this] { this->rebuild(); };
    for (auto signal : {&AppModel::openThreadChanged, &AppModel::composerChanged, &AppModel::mailboxChanged,
                        &AppModel::folderChanged, &AppModel::accountsChanged, &AppModel::userFoldersChanged,
                        &AppModel::pinnedIDsChanged, &AppModel::followUpsChanged, &AppModel::messagesChanged,
                        &AppModel::showsThreadAssistantChanged})
      connections_.push_back(connect(app_, signal, this, rebuild));
  }
  Q_EMIT appChanged();
  rebuild();
}

void ReaderToolbarModel::rebuild() {
  thread_.reset();
  reply_.clear();
  folder_.clear();
  snooze_.clear();
  more_.clear();
  usesLabels_ = false;
  // Items only over an open conversation, unless a composer fills the reader.
  if (app_ && app_->openThread() && !ReaderTexts::showsFullComposer(*app_)) {
    thread_ = app_->openThread();
    usesLabels_ = app_->usesLabels(thread_->accountID);
    QPointer<AppModel> app = app_;
    reply_ = {item("replyAll", "Reply All", "arrowshape.turn.up.left.2", [app] {
                if (app) app->reply(true);
              }),
              item("forward", "Forward", "arrowshape.turn.up.right", [app] {
                if (app) app->forward();
              })};
    folder_ = buildFolderMenu(*thread_);
    snooze_ = buildSnoozeMenu(*thread_);
    more_ = buildMoreMenu(*thread_);
  }
  Q_EMIT changed();
}

bool ReaderToolbarModel::showsMoveToInbox() const { return app_ && isOutOfInbox(app_->mailbox()); }

QString ReaderToolbarModel::archiveTitle() const {
  return showsMoveToInbox() ? QStringLiteral("Move to Inbox") : QStringLiteral("Archive");
}

QString ReaderToolbarModel::archiveSymbol() const {
  return showsMoveToInbox() ? QStringLiteral("tray.and.arrow.down") : QStringLiteral("archivebox");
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
  auto folderSheet = [app, thread] {
    if (app) app->setFolderSheet(FolderSheet{FolderSheet::Create{thread.accountID, std::nullopt, thread}});
  };
  std::vector<Entry> entries;
  if (usesLabels_) {
    entries.push_back(header("Add a label"));
    for (const auto& folder : app_->labelTargets(thread.accountID)) {
      entries.push_back(item("label:" + std::to_string(folder.id), folder.displayPath(), {}, [app, folder, thread] {
        if (app) app->addLabel(folder, thread);
      }));
    }
    entries.push_back(item("newLabel", "New Label\u2026", {}, folderSheet));
  }
  if (app_->folder() && app_->folder()->accountID == thread.accountID) {
    const FolderRecord shown = *app_->folder();
    std::string title = (usesLabels_ ? "Remove Label \u201C" : "Remove from \u201C") + shown.name() + "\u201D";
    entries.push_back(item("remove", title, {}, [app, shown, thread] {
      if (app) app->removeLabel(shown, thread);
    }));
  }
  entries.push_back(header(usesLabels_ ? "Move out of the inbox to" : "Move to"));
  for (const auto& folder : app_->moveTargets(thread.accountID)) {
    entries.push_back(item("move:" + std::to_string(folder.id), folder.displayPath(), {}, [app, folder, thread] {
      if (app) app->move(thread, folder);
    }));
  }
  if (!usesLabels_) entries.push_back(item("newFolder", "New Folder\u2026", {}, folderSheet));
  entries.push_back(item("junk", "Junk", {}, [app, thread] {
    if (app) app->move(thread, FolderRole::junk, "Marked as junk", "xmark.bin.fill", Tone::neutral);
  }));
  return entries;
}

std::vector<Entry> ReaderToolbarModel::buildSnoozeMenu(const ThreadSummary& thread) const {
  QPointer<AppModel> app = app_;
  std::vector<Entry> entries;
  for (auto option : EnumCases<SnoozeOption>::all) {
    entries.push_back(item("snooze:" + std::string(rawValue(option)), std::string(title(option)), {},
                           [app, thread, option] {
                             if (app) app->snooze(thread, option);
                           }));
  }
  return entries;
}

std::vector<Entry> ReaderToolbarModel::buildMoreMenu(const ThreadSummary& thread) const {
  QPointer<AppModel> app = app_;
  std::vector<Entry> entries;
  entries.push_back(item("star", thread.isStarred ? "Remove Star" : "Star", thread.isStarred ? "star.slash" : "star",
                         [app, thread] {
                           if (app) app->toggleStar(thread);
                         }));
  entries.push_back(item("read", thread.isUnread ? "Mark as Read" : "Mark as Unread",
                         thread.isUnread ? "envelope.open" : "envelope.badge", [app, thread] {
                           if (app) app->toggleRead(thread);
                         }));
  entries.push_back(item("pin", app_->pinnedIDs().count(thread.id()) ? "Unpin" : "Pin to Top", {}, [app, thread] {
    if (app) app->togglePin(thread);
  }));
  entries.push_back(separator());
  if (app_->followUp(thread)) {
    entries.push_back(item("cancelFollowUp", "Cancel Follow-up Reminder", {}, [app, thread] {
      if (app) app->cancelFollowUp(thread);
    }));
  } else {
    Entry submenu{"submenu", "Remind Me If No Reply", {}, "followUp", {}, {}};
    for (auto option : kAllFollowUpOptions) {
      submenu.items.push_back(item("followUp:" + std::to_string(days(option)), std::string(title(option)), {},
                                   [app, thread, option] {
                                     if (app) app->setFollowUp(thread, option);
                                   }));
    }
    entries.push_back(std::move(submenu));
  }
  entries.push_back(separator());
  if (auto suggestion = app_->eventSuggestion()) {
    entries.push_back(item("calendar", "Add \u201C" + dateText(*suggestion, app_->calendar()) + "\u201D to Calendar", {},
                           [app, thread, suggestion = *suggestion] {
                             if (app) app->addToCalendar(thread, suggestion.date, suggestion.hasTime);
                           }));
  }
  entries.push_back(item("reminders", "Add to Reminders", {}, [app, thread] {
    if (app) app->addToReminders(thread);
  }));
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
    value.items = toMenu(entry.items);
    menu.append(std::move(value));
  }
  return menu;
}

void ReaderToolbarModel::run(const QString& id) {
  const std::string key = id.toStdString();
  for (const auto* menu : {&reply_, &folder_, &snooze_, &more_}) {
    if (const Entry* entry = find(*menu, key)) {
      auto action = entry->run;  // the action may rebuild the menus
      if (action) action();
      return;
    }
  }
}

void ReaderToolbarModel::reply() {
  if (app_ && thread_) app_->reply(false);
}

void ReaderToolbarModel::archive() {
  if (!app_ || !thread_) return;
  const ThreadSummary thread = *thread_;
  if (showsMoveToInbox())
    app_->moveToInbox(thread);
  else
    app_->move(thread, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
}

void ReaderToolbarModel::moveToTrash() {
  if (!app_ || !thread_) return;
  const ThreadSummary thread = *thread_;
  app_->move(thread, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger);
}

void ReaderToolbarModel::toggleAssistant() {
  if (app_) app_->setShowsThreadAssistant(!app_->showsThreadAssistant());
}

AppModel* ReaderToolbarModel::app() const { return app_; }

bool ReaderToolbarModel::assistantShown() const { return app_ && app_->showsThreadAssistant(); }

}  // namespace quillmere
