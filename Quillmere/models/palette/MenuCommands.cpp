#include "models/palette/MenuCommands.h"

#include <QMetaObject>

#include "models/ai/MailAI.h"
#include "models/app/AppModel.h"
#include "models/app/Updater.h"

namespace quillmere {

namespace {

using Item = MenuCommands::Item;

Item separator() { return {}; }

// The Format menu's items and the editor command each runs.
struct FormatCommand {
  const char* id;
  const char* title;
  const char* shortcut;
  const char* method;
};
constexpr FormatCommand kFontCommands[] = {
    {"format.bold", "Bold", "Ctrl+B", "bold"},
    {"format.italic", "Italic", "Ctrl+I", "italic"},
    {"format.underline", "Underline", "Ctrl+U", "underline"},
    {"format.bigger", "Bigger", "Ctrl++", "bigger"},
    {"format.smaller", "Smaller", "Ctrl+-", "smaller"},
};
constexpr FormatCommand kTextCommands[] = {
    {"format.alignLeft", "Align Left", "Ctrl+{", "alignLeft"},
    {"format.center", "Center", "Ctrl+|", "alignCenter"},
    {"format.alignRight", "Align Right", "Ctrl+}", "alignRight"},
};

}  // namespace

MenuCommands::MenuCommands(AppModel* model, QObject* parent) : QObject(parent), model_(model) {
  // Everything the titles and enabling rules read. Most of these change
  // with every action on mail (the open conversation, the toast, the list)
  // and leave the menus as they were: the menu bar is built again only
  // when they read otherwise.
  for (auto signal : {&AppModel::phaseChanged, &AppModel::openThreadChanged, &AppModel::isSidebarVisibleChanged,
                      &AppModel::isTriagingChanged, &AppModel::showsThreadAssistantChanged, &AppModel::toastChanged,
                      &AppModel::engineChanged, &AppModel::threadsChanged})
    connect(model, signal, this, &MenuCommands::refresh);
  shown_ = menus();
}

void MenuCommands::refresh() {
  std::vector<Menu> now = menus();
  if (now == shown_) return;
  shown_ = std::move(now);
  Q_EMIT menusChanged();
}

void MenuCommands::setFormatting(QObject* commands) {
  if (formatting_ == commands) return;
  if (formatting_) disconnect(formatting_, nullptr, this, nullptr);
  formatting_ = commands;
  // The editor commands say when the focused editor changes.
  if (commands && commands->metaObject()->indexOfSignal("editorChanged()") >= 0)
    connect(commands, SIGNAL(editorChanged()), this, SLOT(refresh()));
  shown_ = menus();
  Q_EMIT menusChanged();
}

void MenuCommands::setLayout(RootModel* layout) {
  if (layout_ == layout) return;
  if (layout_) disconnect(layout_, nullptr, this, nullptr);
  layout_ = layout;
  if (layout) connect(layout, &RootModel::sidebarFoldedChanged, this, &MenuCommands::refresh);
  shown_ = menus();
  Q_EMIT menusChanged();
}

std::vector<MenuCommands::Menu> MenuCommands::menus() const {
  const bool main = model_->phase() == AppModel::Phase::main;
  const auto& open = model_->openThread();
  const bool hasOpen = open.has_value();
  const bool editing = formatting_ && formatting_->property("enabled").toBool();
  const bool sidebarOnScreen = layout_ ? layout_->sidebarOnScreen() : model_->isSidebarVisible();

  std::vector<Item> message = {
      {"reply", "Reply", "Ctrl+R"},
      {"replyAll", "Reply All", "Ctrl+Shift+R"},
      {"forward", "Forward", "Ctrl+Shift+F"},
      separator(),
      {"archive", "Archive", "Ctrl+Alt+A"},
      {"delete", "Delete", "Ctrl+Backspace"},
      {"snooze", "Snooze", "", hasOpen,
       {{"snooze.laterToday", "Later today", "", hasOpen},
        {"snooze.tomorrow", "Tomorrow morning", "", hasOpen},
        {"snooze.nextWeek", "Next week", "", hasOpen}}},
      separator(),
  };
  if (!MailAI::unavailableMessage()) message.push_back({"summarize", "Summarize Conversation", "", hasOpen});
  message.push_back({"threadAssistant",
                     model_->showsThreadAssistant() ? "Hide Assistant for This Email" : "Ask About This Email",
                     "Ctrl+Alt+J", hasOpen});
  message.push_back(separator());
  message.push_back({"star", hasOpen && open->isStarred ? "Remove Star" : "Star", "Ctrl+Shift+L"});
  message.push_back({"markRead", hasOpen && open->isUnread ? "Mark as Read" : "Mark as Unread", "Ctrl+Shift+U"});
  message.push_back(separator());
  message.push_back({"undo", "Undo Last Action", "Ctrl+Shift+Z", model_->hasToastAction()});
  message.push_back({"checkMail", "Check for New Mail", "Ctrl+Shift+N"});

  auto formatItems = [&](const auto& commands) {
    std::vector<Item> items;
    for (const auto& command : commands) items.push_back({command.id, command.title, command.shortcut, editing});
    return items;
  };

  return {
      {"Quillmere",
       {{"about", "About Quillmere"},
        {"checkForUpdates", "Check for Updates\u2026"},
        separator(),
        {"settings", "Settings\u2026", kSettingsKey},
        separator(),
        {"quit", "Quit Quillmere", "Ctrl+Q"}}},
      {"File", {{"newMessage", "New Message", "Ctrl+N", main}, {"addAccount", "Add Account\u2026"}}},
      {"View",
       {{"toggleSidebar", sidebarOnScreen ? "Hide Sidebar" : "Show Sidebar", "Ctrl+Alt+S", main},
        {"searchMail", "Search Mail", "Ctrl+F", main},
        {"assistant", "Assistant", kAssistantKey, main},
        {"triage", model_->isTriaging() ? "Leave Triage" : "Triage", kTriageKey, main},
        {"toggleDarkMode", "Toggle Dark Mode"},
        {"commandPalette", "Command Palette", kCommandPaletteKey, main}}},
      {"Message", std::move(message)},
      {"Format",
       {{"font", "Font", "", editing, formatItems(kFontCommands)}, {"text", "Text", "", editing, formatItems(kTextCommands)}}},
      {"Help", {{"website", "Quillmere Website"}, {"support", "Contact Support"}}},
  };
}

namespace {

MenuRow itemValue(const Item& item) {
  MenuRow row;
  row.kind = QString::fromLatin1(item.isSeparator()     ? MenuRow::kSeparator
                                 : item.submenu.empty() ? MenuRow::kItem
                                                        : MenuRow::kSubmenu);
  row.id = QString::fromStdString(item.id);
  row.title = QString::fromStdString(item.title);
  row.shortcut = QString::fromStdString(item.shortcut);
  row.enabled = item.enabled;
  for (const auto& child : item.submenu) row.items.append(itemValue(child));
  return row;
}

const Item* findIn(const std::vector<Item>& items, const std::string& id) {
  for (const auto& item : items) {
    if (!item.id.empty() && item.id == id) return &item;
    if (const Item* child = findIn(item.submenu, id)) return child;
  }
  return nullptr;
}

}  // namespace

namespace {

void addItems(const std::vector<Item>& items, QVariantMap& byID, MenuRows& shortcuts) {
  for (const auto& item : items) {
    if (item.isSeparator()) continue;
    MenuRow row = itemValue(item);
    if (!item.shortcut.empty()) shortcuts.append(row);
    byID.insert(row.id, QVariant::fromValue(std::move(row)));
    addItems(item.submenu, byID, shortcuts);
  }
}

}  // namespace

QVariantMap MenuCommands::itemsValue() const {
  QVariantMap byID;
  MenuRows shortcuts;
  for (const auto& menu : menus()) addItems(menu.items, byID, shortcuts);
  return byID;
}

MenuRows MenuCommands::shortcutsValue() const {
  QVariantMap byID;
  MenuRows shortcuts;
  for (const auto& menu : menus()) addItems(menu.items, byID, shortcuts);
  return shortcuts;
}

MenuRows MenuCommands::menusValue() const {
  MenuRows menus;
  for (const auto& menu : this->menus()) {
    MenuRow row;
    row.kind = QString::fromLatin1(MenuRow::kSubmenu);
    row.title = QString::fromStdString(menu.title);
    for (const auto& item : menu.items) row.items.append(itemValue(item));
    menus.append(std::move(row));
  }
  return menus;
}

void MenuCommands::trigger(const QString& id) {
  const auto wanted = id.toStdString();
  // The menus are built afresh so that a key pressed after a change obeys
  // the rule of the moment.
  const auto current = menus();
  for (const auto& menu : current)
    if (const Item* item = findIn(menu.items, wanted)) {
      if (item->enabled) run(wanted);
      return;
    }
}

void MenuCommands::run(const std::string& id) {
  const auto open = model_->openThread();
  if (id == "about") return Q_EMIT aboutRequested();
  if (id == "checkForUpdates") return Q_EMIT updateCheckRequested(Updater::shared().checkForUpdates());
  if (id == "settings") return Q_EMIT settingsRequested();
  if (id == "quit") return Q_EMIT quitRequested();
  if (id == "addAccount") return model_->startAddingAccount();
  if (id == "newMessage") return model_->newMessage();
  if (id == "toggleSidebar") {
    // The layout's control also brings back a sidebar folded away.
    if (layout_) return layout_->toggleSidebar();
    return model_->setIsSidebarVisible(!model_->isSidebarVisible());
  }
  if (id == "searchMail") return model_->requestSearchFocus();
  if (id == "assistant") return model_->setShowsAssistant(true);
  if (id == "triage") return model_->isTriaging() ? model_->setIsTriaging(false) : model_->startTriage();
  if (id == "toggleDarkMode") return model_->toggleDarkMode();
  if (id == "commandPalette") return model_->setIsPaletteOpen(!model_->isPaletteOpen());
  if (id == "summarize") return model_->requestSummary();
  if (id == "threadAssistant") return model_->setShowsThreadAssistant(!model_->showsThreadAssistant());
  if (id == "undo") return model_->runToastAction();
  if (id == "checkMail") {
    if (model_->engine()) model_->engine()->nudge(std::nullopt, true);
    return;
  }
  if (id == "website") return void(model_->desktop().openURL(kWebsite));
  if (id == "support") return void(model_->desktop().openURL(kSupport));
  if (id.rfind("format.", 0) == 0) {
    for (const auto& command : kFontCommands)
      if (id == command.id) QMetaObject::invokeMethod(formatting_, command.method);
    for (const auto& command : kTextCommands)
      if (id == command.id) QMetaObject::invokeMethod(formatting_, command.method);
    return;
  }
  // The rest act on the open conversation and do nothing without one.
  if (!open) return;
  if (id == "archive") return model_->move(*open, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  if (id == "delete") return model_->move(*open, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger);
  if (id == "snooze.laterToday") return model_->snooze(*open, SnoozeOption::laterToday);
  if (id == "snooze.tomorrow") return model_->snooze(*open, SnoozeOption::tomorrow);
  if (id == "snooze.nextWeek") return model_->snooze(*open, SnoozeOption::nextWeek);
  if (id == "star") return model_->toggleStar(*open);
  if (id == "markRead") return model_->toggleRead(*open);
  if (id == "reply") return model_->reply(false);
  if (id == "replyAll") return model_->reply(true);
  if (id == "forward") return model_->forward();
}

}  // namespace quillmere
