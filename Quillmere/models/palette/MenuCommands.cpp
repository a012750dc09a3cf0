/*
 * Turns the state of the mail model, the focused editor and the window layout into the menu bar,
 * and carries out an item chosen by its id. menus() derives the whole bar afresh on each call; the
 * row getters and trigger() read from it, while shown_ is kept just to decide whether a change is
 * worth announcing. A chosen id goes from trigger(), which finds the item and checks that it is
 * enabled, to run(), which tries the menu bar's own ids, then the Format ids, then the command
 * registry.
 */
#include "models/palette/MenuCommands.h"

#include <QMetaObject>

#include "models/ai/MailAI.h"
#include "models/app/AppModel.h"
#include "models/app/Updater.h"
#include "models/commands/Commands.h"

namespace quillmere {

namespace {

using Item = MenuCommands::Item;

// An Item left at its defaults has no id and no submenu, which is exactly what isSeparator()
// tests.
Item separator() { return {}; }

// A command of the registry as the menu bar words and enables it.
Item command(CommandID id, const CommandScope& scope) {
  ShownCommand shown = Commands::shown(id, Surface::menuBar, scope);
  return {std::move(shown.id), std::move(shown.title), std::move(shown.shortcut),
          Commands::enabled(id, Surface::menuBar, scope)};
}

// The menu bar's items that give a command of the registry, by item id.
std::optional<CommandCall> commandOfItem(const std::string& id) {
  for (size_t i = 0; i < kCommandCount; ++i) {
    const auto command = static_cast<CommandID>(i);
    if (Commands::offers(command, Surface::menuBar) && Commands::shown(command, Surface::menuBar).id == id)
      return CommandCall::plain(command);
  }
  // The snooze choices are submenu items with composed ids, so "snooze.tomorrow" is matched by its
  // option's raw value. The prefix has to agree with the id menus() builds from the registry's
  // snooze item.
  for (SnoozeOption option : EnumCases<SnoozeOption>::all)
    if (id == "snooze." + std::string(rawValue(option))) return CommandCall::snooze(option);
  return std::nullopt;
}

// The Format menu's items and the editor command each runs.
struct FormatCommand {
  const char* id;
  const char* title;
  const char* shortcut;
  // Looked up by name at run time through invokeMethod(), so the compiler does not notice a
  // misspelling.
  const char* method;
};
// The "format." prefix is what run() recognises these ids by; an id without it would go to the
// registry instead.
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

// One loop can connect these signals because they share a signature: a braced list has a single
// element type.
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
  // Stored before the signal goes out, so a refresh() reached from a listener compares with the
  // new menus and does not announce them again.
  shown_ = std::move(now);
  Q_EMIT menusChanged();
}

void MenuCommands::setFormatting(QObject* commands) {
  if (formatting_ == commands) return;
  if (formatting_) disconnect(formatting_, nullptr, this, nullptr);
  // The editor is known just as a QObject, so its signal is found by name and connected by string,
  // which needs refresh() to stay a slot. An object without editorChanged() is accepted, but its
  // changes do not refresh the menus.
  formatting_ = commands;
  // The editor commands say when the focused editor changes.
  if (commands && commands->metaObject()->indexOfSignal("editorChanged()") >= 0)
    connect(commands, SIGNAL(editorChanged()), this, SLOT(refresh()));
  // Announced without comparing, unlike in refresh(): menusChanged is also the notifier of the
  // `formatting` property, which has changed even when the menus read the same.
  shown_ = menus();
  Q_EMIT menusChanged();
}

void MenuCommands::setLayout(RootModel* layout) {
  if (layout_ == layout) return;
  if (layout_) disconnect(layout_, nullptr, this, nullptr);
  layout_ = layout;
  // Folding is the layout's own state; changes to the model's visibility flag already arrive
  // through the constructor's connections.
  if (layout) connect(layout, &RootModel::sidebarFoldedChanged, this, &MenuCommands::refresh);
  shown_ = menus();
  Q_EMIT menusChanged();
}

std::vector<MenuCommands::Menu> MenuCommands::menus() const {
  const bool main = model_->phase() == AppModel::Phase::main;
  const auto& open = model_->openThread();
  const bool hasOpen = open.has_value();
  // False without an editor, and also for an object lacking the property, since an invalid
  // QVariant converts to false.
  const bool editing = formatting_ && formatting_->property("enabled").toBool();
  const bool sidebarOnScreen = layout_ ? layout_->sidebarOnScreen() : model_->isSidebarVisible();

  // The scope points at the open conversation rather than copying it, so it must not be kept
  // beyond this call.
  CommandScope scope{hasOpen ? &*open : nullptr};
  scope.isTriaging = model_->isTriaging();
  scope.isMainPhase = main;
  Item snooze = command(CommandID::snooze, scope);
  // The choices share the parent's enabled state. They have to be added before the item is moved
  // into the Message list below.
  for (SnoozeOption option : EnumCases<SnoozeOption>::all)
    snooze.submenu.push_back({snooze.id + "." + std::string(rawValue(option)),
                              Commands::snoozeTitle(option, Surface::menuBar), "", snooze.enabled});
  std::vector<Item> message = {
      command(CommandID::reply, scope),
      command(CommandID::replyAll, scope),
      command(CommandID::forward, scope),
      separator(),
      command(CommandID::archive, scope),
      command(CommandID::trash, scope),
      std::move(snooze),
      separator(),
  };
  // Left out rather than disabled when MailAI gives a reason, so trigger("summarize") then finds
  // no item and does nothing.
  if (!MailAI::unavailableMessage()) message.push_back({"summarize", "Summarize Conversation", "", hasOpen});
  // The title follows the panel's state while the id stays the same, so one id serves both to show
  // and to hide.
  message.push_back({"threadAssistant",
                     model_->showsThreadAssistant() ? "Hide Assistant for This Email" : "Ask About This Email",
                     "Ctrl+Alt+J", hasOpen});
  message.push_back(separator());
  message.push_back(command(CommandID::toggleStar, scope));
  message.push_back(command(CommandID::toggleUnread, scope));
  message.push_back(separator());
  message.push_back({"undo", "Undo Last Action", "Ctrl+Shift+Z", model_->hasToastAction()});
  message.push_back(command(CommandID::checkMail, scope));

  // Generic because the two tables are arrays of different lengths, five and three, and so of
  // different types.
  auto formatItems = [&](const auto& commands) {
    std::vector<Item> items;
    for (const auto& command : commands) items.push_back({command.id, command.title, command.shortcut, editing});
    return items;
  };

  // Fields an item leaves out keep their defaults: "about" has no shortcut and is enabled in every
  // state.
  return {
      {"Quillmere",
       {{"about", "About Quillmere"},
        {"checkForUpdates", "Check for Updates\u2026"},
        separator(),
        command(CommandID::settings, scope),
        separator(),
        {"quit", "Quit Quillmere", "Ctrl+Q"}}},
      {"File", {command(CommandID::compose, scope), command(CommandID::addAccount, scope)}},
      {"View",
       {{"toggleSidebar", sidebarOnScreen ? "Hide Sidebar" : "Show Sidebar", "Ctrl+Alt+S", main},
        {"searchMail", "Search Mail", "Ctrl+F", main},
        command(CommandID::assistant, scope),
        command(CommandID::triage, scope),
        command(CommandID::darkMode, scope),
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
  // Separators are tested first, since they have an empty submenu too and would otherwise pass for
  // plain items.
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

// Searches depth first, a submenu's own id before its children. Empty ids are passed over so that
// looking for "" cannot return a separator. The result points into `items`, which must outlive it.
const Item* findIn(const std::vector<Item>& items, const std::string& id) {
  for (const auto& item : items) {
    if (!item.id.empty() && item.id == id) return &item;
    if (const Item* child = findIn(item.submenu, id)) return child;
  }
  return nullptr;
}

}  // namespace

namespace {

// A submenu such as "font" gets a row that holds its children, and the recursion then makes a row
// for each child as well. That is how the Ctrl+B of "format.bold" gets into the flat list of
// shortcuts.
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

// Rows come in menu-bar order and include disabled items, whose `enabled` is false.
MenuRows MenuCommands::shortcutsValue() const {
  QVariantMap byID;
  MenuRows shortcuts;
  for (const auto& menu : menus()) addItems(menu.items, byID, shortcuts);
  return shortcuts;
}

MenuRows MenuCommands::menusValue() const {
  MenuRows menus;
  for (const auto& menu : this->menus()) {
    // A top-level menu has a title but no id, so it cannot itself be triggered.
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
  // The first item with the id settles it: if that one is disabled, the search ends and nothing
  // runs.
  for (const auto& menu : current)
    if (const Item* item = findIn(menu.items, wanted)) {
      if (item->enabled) run(wanted);
      return;
    }
}

// Does not check enabling itself, so it relies on trigger() having done so.
void MenuCommands::run(const std::string& id) {
  if (id == "about") return Q_EMIT aboutRequested();
  // The check is called first, and what it returns becomes the signal's text.
  if (id == "checkForUpdates") return Q_EMIT updateCheckRequested(Updater::shared().checkForUpdates());
  if (id == "quit") return Q_EMIT quitRequested();
  if (id == "toggleSidebar") {
    // The layout's control also brings back a sidebar folded away.
    if (layout_) return layout_->toggleSidebar();
    return model_->setIsSidebarVisible(!model_->isSidebarVisible());
  }
  if (id == "searchMail") return model_->requestSearchFocus();
  if (id == "commandPalette") return model_->setIsPaletteOpen(!model_->isPaletteOpen());
  if (id == "summarize") return model_->requestSummary();
  if (id == "threadAssistant") return model_->setShowsThreadAssistant(!model_->showsThreadAssistant());
  if (id == "undo") return model_->runToastAction();
  if (id == "website") return void(model_->desktop().openURL(kWebsite));
  if (id == "support") return void(model_->desktop().openURL(kSupport));
  // rfind() from position 0 matches at the very start or not at all, which makes it a prefix test.
  if (id.rfind("format.", 0) == 0) {
    // formatting_ is set here, because Format items are enabled only with an editor present. Id
    // and method may differ: "format.center" invokes alignCenter.
    for (const auto& command : kFontCommands)
      if (id == command.id) QMetaObject::invokeMethod(formatting_, command.method);
    for (const auto& command : kTextCommands)
      if (id == command.id) QMetaObject::invokeMethod(formatting_, command.method);
    return;
  }
  // The registry's commands; those on the open conversation do nothing
  // without one.
  if (auto call = commandOfItem(id))
    Commands::run(*model_, *call, model_->openThread(), [this] { Q_EMIT settingsRequested(); });
}

}  // namespace quillmere
