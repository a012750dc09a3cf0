// Starts the application as the executable does, offscreen, and saves each
// window in each state, light and dark: OUTDIR/app-<screen>-<light|dark>.png.
// The main window's states are set up on the demo mailbox (with folders and
// outbox items added) through the application model, as the views would.
//
//   quillmere_tour OUTDIR [NAME-FILTER]
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QtMath>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/palette/CommandPaletteModel.h"
#include "models/sidebar/FoldersSectionModel.h"
#include "models/assistant/Assistant.h"
#include "models/assistant/HistoryPanelModel.h"
#include "store/Store.h"
#include "models/palette/MenuBarContent.h"
#include "models/reader/ReaderModel.h"
#include "models/list/SubscriptionsModel.h"
#include "models/ai/TextGeneration.h"
#include "models/reader/ThreadAssistantPanelModel.h"
#include "desktop/Autostart.h"
#include "agent/AgentKind.h"
#include "models/app/AccentStore.h"
#include "models/settings/AccountsSettingsModel.h"
#include "engine/ConnectFailure.h"
#include "models/setup/MicrosoftSignIn.h"
#include "models/settings/ConnectionSettings.h"
#include "platform/Paths.h"
#include "models/settings/GeneralSettingsModel.h"
#include "models/ai/LocalAIManager.h"
#include "models/settings/RulesSettingsModel.h"
#include "models/settings/SettingsPane.h"
#include "models/list/ThreadTableModel.h"
#include "platform/Settings.h"
#include "local-model/LocalModelError.h"
#include "models/composer/ComposerHost.h"
#include "views/design/ClippedText.h"
#include "views/design/SettledCapture.h"
#include "views/design/Theme.h"
#include "tests/support/qt/QmlWarnings.h"

namespace {

using quillmere::AppModel;
using quillmere::FolderRecord;
using quillmere::FolderRole;
using quillmere::FolderSheet;
using quillmere::Mailbox;
using quillmere::QuillmereApp;

void settle(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Turns the event loop until the model has applied a snapshot made after now.
void awaitSnapshot(AppModel& model) {
  bool applied = false;
  auto connection = QObject::connect(&model, &AppModel::snapshotApplied, [&] { applied = true; });
  model.reload(false);
  for (QDeadlineTimer deadline(5000); !applied && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QObject::disconnect(connection);
}

// Text cut on purpose: the screen (empty for every one), the file the text
// is declared in, the start of its text, and why it may be cut.
struct DeliberateCut {
  const char* screen;
  const char* file;
  const char* text;
  const char* why;
};
// None today: every cut the check has found was a fault, and was fixed.
constexpr std::array<DeliberateCut, 0> kDeliberateCuts{};

bool isDeliberate(const QString& screen, const quillmere::ClippedText& clipped) {
  for (const DeliberateCut& cut : kDeliberateCuts) {
    if (*cut.screen && screen != QLatin1String(cut.screen)) continue;
    if (clipped.file == QLatin1String(cut.file) && clipped.text.startsWith(QString::fromUtf8(cut.text))) return true;
  }
  return false;
}

// Reports every text of the window cut where no one meant it to be.
bool checkClipping(QQuickWindow* window, const QString& screen) {
  bool ok = true;
  for (const auto& clipped : quillmere::findClippedText(window)) {
    if (isDeliberate(screen, clipped)) continue;
    std::fprintf(stderr, "app-%s: cut text: %s\n", qPrintable(screen), qPrintable(quillmere::describe(clipped)));
    ok = false;
  }
  return ok;
}

// `crop` > 0 keeps only that many points from the left edge (the sidebar).
// The window is drawn once it has settled, and its text is checked for cuts.
bool save(QQuickWindow* window, const QDir& out, const QString& screen, int crop) {
  bool ok = true;
  for (bool dark : {false, true}) {
    quillmere::Theme::instance().setDark(dark);
    QImage image = quillmere::captureSettled(window);
    // The layout is the same in both appearances.
    if (!dark && !checkClipping(window, screen)) ok = false;
    if (crop > 0) image = image.copy(0, 0, qRound(crop * window->devicePixelRatio()), image.height());
    const QString file = out.filePath(QStringLiteral("app-") + screen + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    if (!image.save(file)) {
      std::fprintf(stderr, "Couldn't write %s\n", qPrintable(file));
      ok = false;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  return ok;
}

// Folders, an outbox and fewer accounts for the sidebar's states.
void addFolders(AppModel& model, const std::string& accountID, const std::vector<std::string>& paths) {
  std::vector<std::pair<std::string, FolderRole>> folders;
  for (const auto& path : paths) folders.emplace_back(path, FolderRole::other);
  model.store()->saveFolders(accountID, folders);
}

void keepAccounts(AppModel& model, size_t count) {
  auto accounts = model.store()->accounts();
  for (size_t i = count; i < accounts.size(); ++i) model.store()->deleteAccount(accounts[i].id);
}

quillmere::OutgoingMessage outgoingToPriya() {
  quillmere::OutgoingMessage message;
  message.accountID = "demo-work";
  message.to = {quillmere::Address{"Priya Shah", "priya@northwindlabs.com"}};
  message.text = "Here they are.";
  return message;
}

// A message the server refused for good: the "Not sent" card.
void addFailedSend(AppModel& model) {
  quillmere::OutgoingMessage message = outgoingToPriya();
  message.subject = "Re: Lease renewal";
  auto failed = model.store()->enqueueOutgoing(message, model.now());
  model.store()->failOutgoing(failed, "The server refused the message: 552 Message size exceeds the limit of 25 MB for this account.",
                              std::nullopt);
}

void addOutbox(AppModel& model) {
  quillmere::OutgoingMessage message = outgoingToPriya();
  message.subject = "Quarterly numbers for Thursday";
  message.scheduledFor = model.now().adding(26 * 3600.0);
  model.store()->enqueueOutgoing(message, *message.scheduledFor);
  message.subject = "";
  message.scheduledFor = model.now().adding(3 * 86400.0);
  model.store()->enqueueOutgoing(message, *message.scheduledFor);
  addFailedSend(model);
}

FolderRecord userFolder(AppModel& model, const std::string& name) {
  for (const auto& folder : model.userFolders())
    if (folder.name() == name) return folder;
  return {};
}

// The tray panel on a tab, once the model's first snapshot is in.
QQuickWindow* trayPanel(QuillmereApp& app, const char* tab) {
  for (int i = 0; i < 150 && app.model().isDemo() && app.model().latestUnread().empty(); ++i) settle();
  app.menuBarContent().selectTab(QString::fromLatin1(tab));
  app.showMenuBarWindow(QPoint(40, 40));
  return app.menuBarWindow();
}

// ---- The thread assistant panel ----

// A language model that answers at once: a summary for summaries, an answer
// for questions, each written in three steps; or none at all.
class CannedGeneration : public quillmere::TextGeneration {
 public:
  explicit CannedGeneration(bool available) : available_(available) {}
  std::optional<std::string> unavailableMessage() const override {
    if (available_) return std::nullopt;
    return "Download a model in Settings \u203A AI to use AI on this computer.";
  }
  std::string engineName() const override { return "Qwen 2.5 1.5B"; }
  quillmere::Stream<std::string> generate(const std::string&, const std::string&, int budget) override {
    const std::string text = budget == quillmere::MailAI::threadQuestionBudget
                                 ? "Thursday at 10:00, on the video call Priya shared. She needs the numbers the day before."
                                 : "\u2022 Priya needs the quarterly numbers before Thursday's board call.\n"
                                   "\u2022 She asks you to confirm the revenue figure by Wednesday noon.";
    auto [stream, producer] = quillmere::Stream<std::string>::make();
    producer.yield(text.substr(0, text.size() / 3));
    producer.yield(text.substr(0, 2 * text.size() / 3));
    producer.yield(text);
    producer.finish();
    return std::move(stream);
  }

 private:
  bool available_;
};

// The first conversation of the inbox open with the panel beside it, its
// summary written.
void openWithAssistant(AppModel& model) {
  model.setShowsThreadAssistant(true);
  if (model.threads().empty()) return;
  const std::string id = model.threads().front().id();
  model.setSelectedThreadID(id);
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && (model.messages().empty() || model.summarizingThreadID());)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QQuickWindow* askAboutIt(QuillmereApp& app) {
  auto* panel = app.mainWindow()->findChild<quillmere::ThreadAssistantPanelModel*>();
  if (panel) {
    panel->setQuestion(QStringLiteral("When is the board call?"));
    panel->ask();
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && panel->isAnswering();)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return app.mainWindow();
}

// Opens the main window's menu at `index` as a click on its title does;
// with the demo's newest conversation open when `openConversation`.
QQuickWindow* openMenu(QuillmereApp& app, int index, bool openConversation = false) {
  if (openConversation) {
    for (int i = 0; i < 150 && app.model().threads().empty(); ++i) settle();
    if (!app.model().threads().empty()) app.model().open(app.model().threads().front());
    settle();
  }
  QQuickWindow* window = app.mainWindow();
  for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
    if (!item->inherits("QQuickMenuBar")) continue;
    QQuickItem* title = nullptr;
    QMetaObject::invokeMethod(item, "itemAt", Q_RETURN_ARG(QQuickItem*, title), Q_ARG(int, index));
    if (title) QMetaObject::invokeMethod(title, "triggered");
    break;
  }
  settle(20);
  return window;
}

struct Screen {
  std::string name;
  bool demo;
  int crop;
  // Sets the state up before the window is saved.
  std::function<void(AppModel&)> prepare;
  std::function<QQuickWindow*(QuillmereApp&)> window = [](QuillmereApp& app) { return app.mainWindow(); };
  // The language model; absent: the application's own choice.
  std::shared_ptr<quillmere::TextGeneration> generation = {};
};

void standardFolders(AppModel& model) {
  addFolders(model, "demo-work", {"Clients", "Clients/Northwind", "Clients/Northwind/Invoices", "Projects"});
  addFolders(model, "demo-studio", {"Commissions", "Suppliers"});
  awaitSnapshot(model);
  model.setColor(quillmere::FolderColor::orange, userFolder(model, "Projects"));
}

void mailbox(AppModel& model, Mailbox box) {
  standardFolders(model);
  model.setMailbox(box);
  awaitSnapshot(model);
}

// Newsletters in the first demo inbox, then the subscriptions view with its
// senders loaded; `unusable` adds one that offers no way to leave.
void showSubscriptions(AppModel& model, bool unusable) {
  struct Letter {
    const char* name;
    const char* email;
    int count;
    int unread;
    const char* unsubscribe;
  };
  std::vector<Letter> letters = {
      {"The Fold", "hello@thefold.news", 14, 3, "<https://thefold.news/u/1>\n#one-click"},
      {"Figma", "no-reply@figma.com", 9, 0, "<mailto:unsubscribe@figma.com>"},
      {"", "weekly-roundup-digest@community.rust-lang.org", 6, 2, "<https://users.rust-lang.org/unsub>"},
      {"Bandcamp Daily", "daily@bandcamp.com", 3, 0, "<https://bandcamp.com/unsubscribe>"},
  };
  if (unusable) letters.push_back({"St Mary's Parish", "news@stmarys-parish.org.uk", 2, 1, "<ftp://stmarys-parish.org.uk>"});
  std::int64_t inbox = 0;
  for (const auto& folder : model.store()->folders("demo-personal"))
    if (folder.role == FolderRole::inbox) inbox = folder.id;
  std::vector<quillmere::IncomingHeader> headers;
  std::uint32_t uid = 900000;
  for (const auto& letter : letters) {
    for (int i = 0; i < letter.count; ++i) {
      quillmere::IncomingHeader header;
      header.uid = ++uid;
      header.messageID = "<letter-" + std::to_string(uid) + "@tour>";
      header.subject = "Issue " + std::to_string(i + 1);
      header.from = {letter.name, letter.email};
      header.to = {{"Alex Morgan", "alex@example.com"}};
      header.date = model.now().adding(-3600.0 * (i * 30 + letter.count));
      header.seen = i >= letter.unread;
      header.listUnsubscribe = letter.unsubscribe;
      headers.push_back(header);
    }
  }
  model.store()->insertHeaders(headers, "demo-personal", inbox);
  model.setShowsSubscriptions(true);
  for (QDeadlineTimer deadline(5000); model.subscriptions().empty() && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The settings window with an accent chosen, on a tab.
QQuickWindow* settingsWindow(QuillmereApp& app, const quillmere::AccentChoice& accent, int tab = 0) {
  quillmere::AccentStore::shared().setChoice(accent);
  app.showSettings();
  QQuickWindow* window = app.settingsWindow();
  if (window) window->setProperty("currentIndex", tab);
  return window;
}

// The General pane after the desktop refused the login item: a file
// stands where the autostart folder should be.
QQuickWindow* settingsWithLoginError(QuillmereApp& app) {
  const auto folder = quillmere::Autostart::entryFile().parent_path();
  std::filesystem::create_directories(folder.parent_path());
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  QQuickWindow* window = settingsWindow(app, {});
  if (auto* general = window ? window->findChild<quillmere::GeneralSettingsModel*>() : nullptr)
    general->setLaunchAtLogin(true);
  std::filesystem::remove(folder);
  // Scrolled down to the switch and its line.
  if (auto* pane = window ? window->findChild<QQuickItem*>(QStringLiteral("generalSettings")) : nullptr) {
    if (auto* flickable = pane->property("contentItem").value<QQuickItem*>()) {
      settle();
      flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
    }
  }
  return window;
}

// ---- The Agents pane ----

// The agents' files under the tour's home, all removed first.
void resetAgents() {
  const auto home = quillmere::Paths::home();
  for (const char* path : {".claude.json", ".claude", ".codex", ".cursor", ".codeium", ".gemini", ".config/Claude",
                           ".config/Code", "slow-shell"})
    std::filesystem::remove_all(home / path);
  quillmere::Settings::standard().remove("agentSetUp.claudeCode");
}

void writeAgentFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

QQuickWindow* agentsPane(QuillmereApp& app, const std::function<void(quillmere::ConnectionSettings&)>& arrange = {}) {
  QQuickWindow* window = settingsWindow(app, {}, quillmere::SettingsTabs::indexOf(QStringLiteral("agents")));
  auto* pane = window ? window->findChild<quillmere::ConnectionSettings*>() : nullptr;
  if (!pane) return window;
  pane->setEnvironment(quillmere::AgentEnvironment::standard());
  if (arrange) arrange(*pane);
  pane->reload();
  settle(20);
  return window;
}

// Every state at once: installed, connected, another copy, a failure and
// an action still running.
void agentStates(quillmere::ConnectionSettings& pane) {
  const auto home = quillmere::Paths::home();
  const auto& environment = pane.environment();
  writeAgentFile(home / ".claude.json", "{\"numStartups\": 4}");
  writeAgentFile(home / ".codex/config.toml", quillmere::agent::configurationSnippet(quillmere::AgentKind::codex,
                                                                                     environment.executablePath));
  writeAgentFile(home / ".cursor/mcp.json", R"({"mcpServers":{"quillmere":{"command":"/opt/Quillmere-old/quillmere"}}})");
  writeAgentFile(home / ".codeium/windsurf/mcp_config.json", "{\n  // mine\n  \"mcpServers\": {}\n}\n");
  std::filesystem::create_directories(home / ".gemini");
  pane.perform(quillmere::AgentKind::windsurf, true);
  for (QDeadlineTimer deadline(5000); pane.isWorking(quillmere::AgentKind::windsurf) && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Claude Code's tool in a shell that takes its time: the row keeps its spinner.
  auto slow = environment;
  slow.loginShell = (home / "slow-shell").string();
  writeAgentFile(slow.loginShell, "#!/bin/sh\nsleep 8\n");
  std::filesystem::permissions(slow.loginShell, std::filesystem::perms(0755));
  pane.setEnvironment(slow);
  pane.perform(quillmere::AgentKind::claudeCode, true);
}

QQuickWindow* agentMenuOpen(QuillmereApp& app) {
  QQuickWindow* window = agentsPane(app, [](quillmere::ConnectionSettings& pane) {
    writeAgentFile(quillmere::Paths::home() / ".claude.json", "{}");
  });
  // The rows are the repeater's: found through the items, not the objects.
  std::function<QQuickItem*(QQuickItem*)> button = [&](QQuickItem* item) -> QQuickItem* {
    if (item->objectName() == QStringLiteral("agentMenuButton")) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = button(child)) return found;
    return nullptr;
  };
  if (QQuickItem* first = window ? button(window->contentItem()) : nullptr) {
    QMetaObject::invokeMethod(first, "clicked");
    settle(20);
  }
  return window;
}

// ---- Rules, snippets, notifications, AI and privacy panes ----

QQuickWindow* settingsPane(QuillmereApp& app, const char* pane) {
  return settingsWindow(app, {}, quillmere::SettingsTabs::indexOf(QString::fromLatin1(pane)));
}

// ---- The Accounts pane ----

// Three accounts of a mailbox in use: a work account whose sign-in failed
// (its session finds no keyring item), a Gmail account and a Microsoft
// account, the last two without a session, so without a warning.
void sampleAccounts(AppModel& model) {
  using quillmere::Account;
  using quillmere::AuthKind;
  using quillmere::ConnectionSecurity;
  using quillmere::Provider;
  Account work = Account::make("tour-work", "Northwind", "alex@northwindlabs.com", "Alex Morgan", Provider::imap, 0,
                               "imap.northwindlabs.com", 993, ConnectionSecurity::tls, "smtp.northwindlabs.com", 465,
                               ConnectionSecurity::tls, std::nullopt, AuthKind::password, "");
  model.store()->saveAccount(work);
  model.startEngine(model.store());
  for (QDeadlineTimer deadline(5000); !model.problem("tour-work") && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  Account personal = Account::make("tour-personal", "", "alex.morgan@gmail.com", "Alex Morgan", Provider::gmail, 1,
                                   "imap.gmail.com", 993, ConnectionSecurity::tls, "smtp.gmail.com", 465,
                                   ConnectionSecurity::tls, std::nullopt, AuthKind::password,
                                   "Alex\nSent between trains");
  personal.aliases = {"alex@morgan.family", "hello@alexmorgan.studio"};
  model.store()->saveAccount(personal);
  Account outlook = quillmere::MicrosoftSignIn::account(quillmere::MicrosoftOAuth::Tokens{}, "alex.morgan@outlook.com",
                                                        "Alex Morgan", "Outlook");
  outlook.id = "tour-outlook";
  outlook.colorIndex = 2;
  model.store()->saveAccount(outlook);
  awaitSnapshot(model);
}

// The Accounts pane with the account chosen, its form scrolled down to the
// section named (none: the top).
QQuickWindow* accountsPane(QuillmereApp& app, const char* accountID, const char* section = nullptr,
                           const std::function<void(quillmere::AccountsSettingsModel&)>& arrange = {}) {
  QQuickWindow* window = settingsPane(app, "accounts");
  auto* pane = window ? window->findChild<quillmere::AccountsSettingsModel*>() : nullptr;
  if (!pane) return window;
  settle();
  if (accountID) pane->select(QString::fromLatin1(accountID));
  settle(20);
  if (arrange) arrange(*pane);
  settle(20);
  if (section) {
    std::function<QQuickItem*(QQuickItem*, const QString&)> find = [&](QQuickItem* item, const QString& name) -> QQuickItem* {
      if (item->objectName() == name && item->isVisible()) return item;
      for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child, name)) return found;
      return nullptr;
    };
    QQuickItem* form = find(window->contentItem(), QStringLiteral("accountEditorForm"));
    QQuickItem* target = find(window->contentItem(), QString::fromLatin1(section));
    if (form && target) {
      if (auto* flickable = form->property("contentItem").value<QQuickItem*>()) {
        const double most = flickable->property("contentHeight").toDouble() - flickable->height();
        const double y = target->mapToItem(flickable->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 12;
        flickable->setProperty("contentY", std::max(0.0, std::min(most, y)));
      }
    }
  }
  return window;
}

// An editor whose operations reach fake servers: `outcome` runs in place of
// the test of the servers; none leaves the check running.
void fakeServers(quillmere::AccountsSettingsModel& pane, std::function<void()> outcome) {
  quillmere::AccountEditorModel::Environment environment = quillmere::AccountEditorModel::Environment::standard();
  environment.storedPassword = [](const std::string&) { return std::optional<std::string>("secret"); };
  if (outcome) {
    environment.background = [](std::function<void()> work) { work(); };
    environment.verify = [outcome](const quillmere::Account&, const std::string&,
                                   const std::function<void(quillmere::ConnectStage)>&) { outcome(); };
  } else {
    environment.background = [](std::function<void()>) {};
  }
  environment.update = [](AppModel&, const quillmere::Account&, const std::optional<std::string>&) {};
  pane.setEditorEnvironment(environment);
}

// Three rules: moving receipts into a folder of one account, archiving
// notifications, and one switched off.
void sampleRules(AppModel& model) {
  using quillmere::MailRule;
  using Condition = MailRule::Condition;
  auto receipts = MailRule::make("Northwind invoices",
                                 {Condition::make(MailRule::Field::from, MailRule::Match::endsWith, "northwindlabs.com"),
                                  Condition::make(MailRule::Field::subject, MailRule::Match::contains, "invoice")},
                                 {MailRule::Action::moveToFolder, MailRule::Action::markRead});
  receipts.folderPath = "Clients/Northwind/Invoices";
  receipts.accountID = "demo-work";
  auto github = MailRule::make("GitHub notifications",
                               {Condition::make(MailRule::Field::from, MailRule::Match::contains, "notifications@github.com")},
                               {MailRule::Action::archive});
  auto boss = MailRule::make("", {Condition::make(MailRule::Field::from, MailRule::Match::isExactly, "priya@northwindlabs.com")},
                             {MailRule::Action::star, MailRule::Action::pin});
  boss.isEnabled = false;
  const std::vector<MailRule> rules = {receipts, github, boss};
  model.store()->saveRules(rules);
  model.setRules(rules);
}

quillmere::RulesSettingsModel* rulesPane(QQuickWindow* window) {
  return window ? window->findChild<quillmere::RulesSettingsModel*>() : nullptr;
}

// The rules with the result of a run over the inbox.
QQuickWindow* rulesWithResult(QuillmereApp& app) {
  QQuickWindow* window = settingsPane(app, "rules");
  if (auto* rules = rulesPane(window)) rules->applyToInbox();
  return window;
}

// The editor over a new rule, or over the first rule (with its folder).
QQuickWindow* ruleEditor(QuillmereApp& app, bool existing) {
  QQuickWindow* window = settingsPane(app, "rules");
  auto* rules = rulesPane(window);
  if (!rules) return window;
  if (existing && !app.model().rules().empty()) {
    rules->edit(QString::fromStdString(app.model().rules().front().id.uuidString()));
  } else {
    rules->addRule();
  }
  settle(20);
  // The existing rule's folder picker is at the foot of the sheet.
  if (existing) {
    if (auto* form = window->findChild<QQuickItem*>(QStringLiteral("ruleEditorForm"))) {
      if (auto* flickable = form->property("contentItem").value<QQuickItem*>())
        flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
    }
  }
  return window;
}

// The local models back to none: no file, no download, no error.
void resetModels() {
  auto& manager = quillmere::LocalAIManager::shared();
  for (const auto& model : manager.catalog()) manager.cancelDownload(model);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(manager.folder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  manager.importFiles({});
}

// A model file that passes the size and magic test without taking the disk:
// a sparse file `share` of the catalog's size.
void writeModelFile(const std::filesystem::path& file, std::int64_t bytes, double share = 1) {
  { std::ofstream(file, std::ios::binary) << "GGUF"; }
  std::error_code ignored;
  std::filesystem::resize_file(file, static_cast<std::uintmax_t>(static_cast<double>(bytes) * share), ignored);
}

QQuickWindow* aiInUse(QuillmereApp& app) {
  resetModels();
  auto& manager = quillmere::LocalAIManager::shared();
  for (size_t i = 0; i < 2 && i < manager.catalog().size(); ++i)
    writeModelFile(manager.folder() / manager.catalog()[i].filename(), manager.catalog()[i].bytes);
  return settingsPane(app, "ai");
}

// A download a third done that stays running: the transfer goes through a
// proxy on loopback that takes the connection and never answers.
QQuickWindow* aiDownloading(QuillmereApp& app) {
  resetModels();
  static QTcpServer silentProxy;
  if (!silentProxy.isListening()) silentProxy.listen(QHostAddress::LocalHost);
  qputenv("https_proxy", "http://127.0.0.1:" + QByteArray::number(silentProxy.serverPort()));
  auto& manager = quillmere::LocalAIManager::shared();
  const auto& model = manager.catalog().at(1);
  writeModelFile(manager.folder() / (model.filename() + ".partial"), model.bytes, 0.37);
  QQuickWindow* window = settingsPane(app, "ai");
  manager.download(model);
  return window;
}

QQuickWindow* aiError(QuillmereApp& app) {
  resetModels();
  auto& manager = quillmere::LocalAIManager::shared();
  const auto damaged = std::filesystem::temp_directory_path() / manager.catalog().front().filename();
  { std::ofstream(damaged, std::ios::binary) << "GGUF, then nothing of a model"; }
  manager.importFiles({damaged});
  std::filesystem::remove(damaged);
  return settingsPane(app, "ai");
}

// ---- The conversation table ----

quillmere::ThreadTableModel* threadTable(QuillmereApp& app) {
  return app.mainWindow()->findChild<quillmere::ThreadTableModel*>();
}

// The table's rows as the model's next list left them.
QQuickWindow* listWindow(QuillmereApp& app) {
  settle(20);
  return app.mainWindow();
}

// A conversation of the list by its position.
std::optional<quillmere::ThreadSummary> listed(AppModel& model, size_t index) {
  if (index >= model.threads().size()) return std::nullopt;
  return model.threads()[index];
}

void pinAndSelect(AppModel& model) {
  if (auto pinned = listed(model, 3)) model.togglePin(*pinned);
  awaitSnapshot(model);
  if (auto selected = listed(model, 2)) model.setSelectedThreadID(selected->id());
}

void updatesWithBundleOpen(AppModel& model) {
  model.setInboxSplit(quillmere::InboxSplit::updates);
  awaitSnapshot(model);
}

QQuickWindow* openFirstBundle(QuillmereApp& app) {
  settle(20);
  if (auto* table = threadTable(app)) {
    for (size_t row = 0; row < table->rows().size(); ++row) {
      if (quillmere::bundleIn(table->rows()[row])) {
        table->clickRow(static_cast<int>(row));
        break;
      }
    }
  }
  // Frames drawn one after the other run the rows' transitions to their end.
  for (QDeadlineTimer deadline(600); !deadline.hasExpired();) {
    app.mainWindow()->grabWindow();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return app.mainWindow();
}

QQuickWindow* scrolledList(QuillmereApp& app) {
  settle(20);
  if (auto* list = app.mainWindow()->findChild<QQuickItem*>(QStringLiteral("threadTable")))
    list->setProperty("contentY", 300);
  settle(20);
  return app.mainWindow();
}

// ---- The composer ----

quillmere::ComposerView* composerOf(QuillmereApp& app) { return quillmere::ComposerHost::of(&app.model())->composer(); }

void newMessageWriting(AppModel& model) {
  model.newMessage();
  settle();
  if (auto* view = quillmere::ComposerHost::of(&model)->composer()) {
    view->setTo(QStringLiteral("Priya Shah <priya@northwindlabs.com>"));
    view->setSubject(QStringLiteral("Quarterly numbers for Thursday"));
  }
}

// A reply to all of the newest conversation, docked, with Cc and Bcc shown.
void dockedReply(AppModel& model) {
  if (model.threads().empty()) return;
  model.setSelectedThreadID(model.threads().front().id());
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.messages().empty();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  model.reply(true);
  settle();
  if (auto* view = quillmere::ComposerHost::of(&model)->composer()) {
    view->setTo(view->to() + QStringLiteral(", Marcus Lee <marcus@northwindlabs.com>, dana@studio.example, "
                                            "Sam Ortiz <sam@example.com>"));
    view->showCcAndBcc();
  }
}

QQuickWindow* withComposer(QuillmereApp& app, const std::function<void(quillmere::ComposerView&)>& change) {
  settle(20);
  if (auto* view = composerOf(app)) change(*view);
  settle(20);
  return app.mainWindow();
}

// ---- The AI writer ----

// A language model for the writer's screens: every request writes `pieces`
// one after the other and then finishes, fails, or (writing) stays open.
class WriterGeneration : public quillmere::TextGeneration {
 public:
  enum class Ending { finish, fail, stayOpen };
  WriterGeneration(Ending ending, std::vector<std::string> pieces) : ending_(ending), pieces_(std::move(pieces)) {}
  std::optional<std::string> unavailableMessage() const override { return std::nullopt; }
  std::string engineName() const override { return "Qwen 2.5 1.5B"; }
  quillmere::Stream<std::string> generate(const std::string&, const std::string&, int) override {
    auto [stream, producer] = quillmere::Stream<std::string>::make();
    std::string text;
    // A failing model fails before it writes anything.
    for (const auto& piece : pieces_)
      if (ending_ != Ending::fail) producer.yield(text += piece);
    if (ending_ == Ending::finish) producer.finish();
    if (ending_ == Ending::fail)
      producer.fail(std::make_exception_ptr(quillmere::LocalModelError(quillmere::LocalModelError::Kind::contextFailed)));
    if (ending_ == Ending::stayOpen) open_.push_back(producer);
    return std::move(stream);
  }

 private:
  Ending ending_;
  std::vector<std::string> pieces_;
  std::vector<quillmere::Stream<std::string>::Producer> open_;
};

std::shared_ptr<WriterGeneration> writerGeneration(WriterGeneration::Ending ending) {
  return std::make_shared<WriterGeneration>(
      ending, std::vector<std::string>{"Subject: Quarterly numbers\n\nHi Priya,\n\n", "Here are the numbers ",
                                       "for Thursday's call. Revenue came in at $4.2M, ",
                                       "up 8% on last quarter.\n\nBest,\nAlex"});
}

// The writer asked by `ask`, its window once the run has written or ended.
std::function<QQuickWindow*(QuillmereApp&)> writerAsked(std::function<void(quillmere::AIWriter&)> ask,
                                                        bool writing = false) {
  return [ask = std::move(ask), writing](QuillmereApp& app) {
    settle(20);
    if (auto* view = composerOf(app)) {
      ask(*view->writer());
      for (QDeadlineTimer deadline(5000);
           !deadline.hasExpired() && (writing ? view->body().isEmpty() : view->isWriting() || view->writer()->history().count() == 0);)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    settle(30);
    return app.mainWindow();
  };
}

QQuickWindow* writtenThenChanged(QuillmereApp& app) {
  writerAsked([](quillmere::AIWriter& writer) { writer.writeWithAI(QStringLiteral("send Priya the quarterly numbers")); })(app);
  auto* view = composerOf(app);
  if (!view) return app.mainWindow();
  view->writer()->polishWithAI();
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && (view->isWriting() || view->writer()->history().count() < 3);)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  view->writer()->stepAIHistory(-1);
  settle(30);
  return app.mainWindow();
}

// Clicks the visible button of that name, as a pointer would (menus open).
std::function<QQuickWindow*(QuillmereApp&)> clickNamed(const char* name) {
  return [name](QuillmereApp& app) {
    settle(20);
    // By the visual tree: what a Repeater or Loader makes has no QObject parent there.
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* parent) -> QQuickItem* {
      for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == QLatin1String(name) && child->isVisible()) return child;
        if (QQuickItem* found = find(child)) return found;
      }
      return nullptr;
    };
    if (QQuickItem* button = find(app.mainWindow()->contentItem())) QMetaObject::invokeMethod(button, "clicked");
    settle(20);
    return app.mainWindow();
  };
}

QQuickWindow* fromMenuOpen(QuillmereApp& app) { return clickNamed("fromPicker")(app); }

// A new message with two attachments (small files written for the tour).
void newMessageWithFiles(AppModel& model) {
  newMessageWriting(model);
  QDir dir(QDir::temp().filePath(QStringLiteral("quillmere-tour-files")));
  dir.mkpath(QStringLiteral("."));
  std::vector<std::filesystem::path> paths;
  for (auto [name, size] : {std::pair{"Q3 revenue.pdf", 184'320}, std::pair{"Site photo.jpg", 2'411'724},
                            std::pair{"notes", 0}}) {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(size, 'x'));
    paths.emplace_back(file.fileName().toStdString());
  }
  if (auto* view = quillmere::ComposerHost::of(&model)->composer()) view->attachPaths(paths);
  dir.removeRecursively();
}

// A window of the application resized to `width` points, its height kept.
std::function<QQuickWindow*(QuillmereApp&)> atWidth(int width, QQuickWindow* (*window)(QuillmereApp&)) {
  return [width, window](QuillmereApp& app) {
    QQuickWindow* shown = window(app);
    if (shown) shown->resize(width, shown->height());
    settle(40);
    return shown;
  };
}

QQuickWindow* mainWindowOf(QuillmereApp& app) { return app.mainWindow(); }

QQuickWindow* generalSettings(QuillmereApp& app) {
  app.showSettings();
  return app.settingsWindow();
}

QQuickWindow* narrowWindow(QuillmereApp& app) {
  app.mainWindow()->resize(1000, app.mainWindow()->height());
  settle(40);
  return app.mainWindow();
}

// ---- The list pane ----

QQuickItem* listItem(QuillmereApp& app, const char* name) {
  return app.mainWindow()->findChild<QQuickItem*>(QString::fromLatin1(name));
}

// Draws frames for a while, so that transitions (swipes, menus) end.
QQuickWindow* runFrames(QuillmereApp& app, int milliseconds = 600) {
  for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();) {
    app.mainWindow()->grabWindow();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return app.mainWindow();
}

void searchFor(AppModel& model, const std::string& text) {
  model.setSearchText(text);
  awaitSnapshot(model);
}

// The live cell of a table row, once the list has made it.
QQuickItem* tableCell(QuillmereApp& app, int row) {
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired();) {
    if (auto* list = listItem(app, "threadTable")) {
      auto* content = list->property("contentItem").value<QQuickItem*>();
      for (QQuickItem* cell : content ? content->childItems() : QList<QQuickItem*>{})
        if (cell->isVisible() && cell->property("index").isValid() && cell->property("index").toInt() == row) return cell;
    }
    settle(2);
  }
  return nullptr;
}

// The second conversation's row swiped open at the edge. Which rows are
// section headers depends on the time of day the demo's dates fall in.
QQuickWindow* swiped(QuillmereApp& app, const char* edge) {
  tableCell(app, 1);
  int row = -1;
  if (auto* table = threadTable(app)) {
    for (size_t i = 0, threads = 0; i < table->rows().size() && row < 0; ++i)
      if (quillmere::threadOf(table->rows()[i]) && threads++ == 1) row = static_cast<int>(i);
  }
  if (QQuickItem* cell = row < 0 ? nullptr : tableCell(app, row))
    QMetaObject::invokeMethod(cell, "openSwipe", Q_ARG(QVariant, QString::fromLatin1(edge)));
  return runFrames(app);
}

// The context menu of the first conversation of the account, with the
// submenu of the title open.
QQuickWindow* rowMenu(QuillmereApp& app, const std::string& accountID, const char* submenu) {
  tableCell(app, 1);
  auto* table = threadTable(app);
  QQuickItem* list = listItem(app, "threadTable");
  if (!table || !list) return app.mainWindow();
  int row = -1;
  for (size_t i = 0; i < table->rows().size() && row < 0; ++i)
    if (auto* thread = quillmere::threadOf(table->rows()[i]); thread && thread->accountID == accountID) row = static_cast<int>(i);
  if (row < 0) return app.mainWindow();
  QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 3 /* ListView.Center */));
  settle(5);
  // The row's middle in the list's own coordinates.
  const double y = table->rowTop(row) + list->property("originY").toDouble() - list->property("contentY").toDouble() + 38;
  QVariant menu;
  QMetaObject::invokeMethod(list, "openMenu", Q_RETURN_ARG(QVariant, menu), Q_ARG(QVariant, 180.0), Q_ARG(QVariant, y));
  runFrames(app, 300);
  if (auto* object = menu.value<QObject*>()) {
    QVariant opened;
    QMetaObject::invokeMethod(object, "openSubmenu", Q_RETURN_ARG(QVariant, opened),
                              Q_ARG(QVariant, QString::fromLatin1(submenu)));
  }
  return runFrames(app);
}

// A toolbar menu of the pane, opened as a click does.
QQuickWindow* toolbarMenu(QuillmereApp& app, const char* button) {
  settle(20);
  if (auto* item = listItem(app, button)) QMetaObject::invokeMethod(item, "clicked");
  return runFrames(app);
}

// ---- The assistant pane ----

// A language model that writes a structured answer over the first sources
// it was given; `holds` leaves it half written and working.
class AnswerGeneration : public quillmere::TextGeneration {
 public:
  explicit AnswerGeneration(bool holds) : holds_(holds) {}
  std::optional<std::string> unavailableMessage() const override { return std::nullopt; }
  std::string engineName() const override { return "Qwen 2.5 1.5B"; }
  quillmere::Stream<std::string> generate(const std::string&, const std::string&, int) override {
    const std::string text =
        "SUMMARY: Priya needs the quarterly numbers before Thursday [1], and your flight is confirmed [2].\n"
        "1 | reply | Wants the Q4 revenue figure by Wednesday noon\n"
        "2 | fyi | Flight confirmed, seat 14C\n"
        "3 | promo | Weekly digest";
    auto [stream, producer] = quillmere::Stream<std::string>::make();
    if (holds_) {
      producer.yield(text.substr(0, 60));
      held_.push_back(producer);  // never finished: the answer stays working
    } else {
      producer.yield(text.substr(0, text.size() / 2));
      producer.yield(text);
      producer.finish();
    }
    return std::move(stream);
  }

 private:
  bool holds_;
  std::vector<quillmere::Stream<std::string>::Producer> held_;
};

// Earlier chats, saved from today back to last month.
void storedChats(AppModel& model) {
  const double now = model.now().secondsSince1970;
  struct Saved {
    const char* title;
    double ago;
  };
  const std::vector<Saved> saved = {{"What do I need to reply to?", 600},
                                    {"Invoices from Northwind this month", 3 * 3600},
                                    {"Summarize my unread mail", 86400 + 1800},
                                    {"Any sign-in codes or receipts?", 3 * 86400},
                                    {"Who hasn't replied to me?", 12 * 86400},
                                    {"Digest of today's newsletters", 45 * 86400}};
  std::vector<quillmere::AssistantChat> chats;
  for (const Saved& chat : saved) {
    quillmere::AssistantChat made{.id = quillmere::UUID::random(), .title = chat.title,
                                  .updated = quillmere::Date::fromUnix(now - chat.ago)};
    made.turns = {{.id = quillmere::UUID::random(), .role = quillmere::AssistantTurn::Role::user, .text = chat.title},
                  {.id = quillmere::UUID::random(), .role = quillmere::AssistantTurn::Role::assistant,
                   .text = "SUMMARY: Nothing needs you."}};
    chats.push_back(std::move(made));
  }
  model.assistant()->setChats(std::move(chats));
}

// The pane on screen, with `questions` asked one after the other.
std::function<void(AppModel&)> assistantPane(bool chats, std::vector<const char*> questions = {}) {
  return [chats, questions](AppModel& model) {
    if (chats) storedChats(model);
    model.setShowsAssistant(true);
    settle(20);
    for (const char* question : questions) {
      model.assistant()->ask(question, model);
      for (QDeadlineTimer deadline(3000); !deadline.hasExpired() && model.assistant()->isAnswering();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  };
}

// The history popover open with `query` typed; `clear` asks to clear it.
std::function<QQuickWindow*(QuillmereApp&)> historyPopover(const char* query, bool clear = false) {
  return [query, clear](QuillmereApp& app) {
    app.model().assistant()->setShowsHistory(true);
    settle(20);
    QQuickWindow* window = app.mainWindow();
    if (auto* history = window->findChild<quillmere::HistoryPanelModel*>()) history->setQuery(QString::fromUtf8(query));
    if (clear) {
      if (auto* dialog = window->findChild<QObject*>(QStringLiteral("clearHistoryDialog")))
        QMetaObject::invokeMethod(dialog, "open");
    }
    settle(20);
    return window;
  };
}

// ---- The command palette ----

// The palette over the demo inbox, with the newest conversation open when
// `openConversation`, and `query` typed.
std::function<QQuickWindow*(QuillmereApp&)> palette(bool openConversation, const char* query) {
  return [openConversation, query](QuillmereApp& app) {
    AppModel& model = app.model();
    for (int i = 0; i < 150 && model.threads().empty(); ++i) settle();
    if (openConversation && !model.threads().empty()) model.setSelectedThreadID(model.threads().front().id());
    model.setIsPaletteOpen(true);
    settle(20);
    if (auto* commands = app.mainWindow()->findChild<quillmere::CommandPaletteModel*>())
      commands->setQuery(QString::fromUtf8(query));
    // Frames drawn one after the other run the fade to its end.
    for (QDeadlineTimer deadline(500); !deadline.hasExpired();) {
      app.mainWindow()->grabWindow();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return app.mainWindow();
  };
}

// ---- The reader ----

quillmere::ReaderModel* readerModel(QuillmereApp& app) { return app.mainWindow()->findChild<quillmere::ReaderModel*>(); }

// Waits until the reader's open conversation shows its messages.
void openConversation(AppModel& model, const std::string& id) {
  model.setSelectedThreadID(id);
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.messages().empty();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The newest conversation of the list with at least `messages` messages,
// of the work account (which has folders) when it has one.
std::optional<quillmere::ThreadSummary> conversationOf(AppModel& model, int messages) {
  std::optional<quillmere::ThreadSummary> found;
  for (const auto& thread : model.threads()) {
    if (thread.messageCount < messages) continue;
    if (thread.accountID == "demo-work") return thread;
    if (!found) found = thread;
  }
  return found;
}

// A conversation of three messages whose newest carries a fresh sign-in
// code, with a follow-up reminder due tomorrow, open in the reader.
void openCodeConversation(AppModel& model) {
  std::int64_t inbox = 0;
  for (const auto& folder : model.store()->folders("demo-work"))
    if (folder.role == FolderRole::inbox) inbox = folder.id;
  struct Part {
    const char* name;
    const char* email;
    double minutesAgo;
    const char* text;
  };
  const std::vector<Part> parts = {
      {"Priya Shah", "priya@northwindlabs.com", 95,
       "Hi both,\n\nI've added you to the new billing portal so you can pull the quarterly numbers yourselves. "
       "You'll get a sign-in code by mail the first time.\n\nPriya"},
      {"Marcus Lee", "marcus@northwindlabs.com", 40, "Thanks Priya. Trying it now.\n\nM."},
      {"Northwind Billing", "billing@northwindlabs.com", 3,
       "Your Northwind Billing sign-in code is 731-904\n\nIt expires in 10 minutes. If you didn't try to sign in, "
       "you can ignore this email."},
  };
  std::vector<quillmere::IncomingHeader> headers;
  std::uint32_t uid = 910000;
  std::string root;
  for (const auto& part : parts) {
    quillmere::IncomingHeader header;
    header.uid = ++uid;
    header.messageID = "<billing-" + std::to_string(uid) + "@tour>";
    header.subject = "Access to the billing portal";
    if (root.empty()) {
      root = header.messageID;
    } else {
      header.references = {root};
      header.inReplyTo = root;
      header.subject = "Re: " + header.subject;
    }
    header.from = {part.name, part.email};
    header.to = {{"Alex Morgan", "alex@northwindlabs.com"}};
    header.date = model.now().adding(-60 * part.minutesAgo);
    header.seen = true;
    headers.push_back(header);
  }
  model.store()->insertHeaders(headers, "demo-work", inbox);
  awaitSnapshot(model);
  for (const auto& thread : model.threads()) {
    if (thread.subject.find("billing portal") == std::string::npos) continue;
    auto messages = model.store()->messages(thread.accountID, thread.threadKey, false);
    for (size_t i = 0; i < messages.size() && i < parts.size(); ++i)
      model.store()->saveBody(messages[i].id, parts[i].text, "");
    model.store()->setFollowUp(thread.accountID, messages.front().messageID, model.now().adding(86400));
    model.reloadFollowUps();
    openConversation(model, thread.id());
    break;
  }
}

// The reader's own summary of the open conversation, written.
QQuickWindow* summarized(QuillmereApp& app) {
  settle(20);
  if (auto* reader = readerModel(app)) {
    reader->summarize();
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && reader->isSummarizing();)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return app.mainWindow();
}

// Opens the toolbar menu of the button with that object name.
QQuickWindow* toolbarMenu(QuillmereApp& app, const char* button, const char* entries) {
  settle(20);
  for (QQuickItem* item : app.mainWindow()->findChildren<QQuickItem*>()) {
    if (item->objectName() != QLatin1String(button)) continue;
    QMetaObject::invokeMethod(item, "openMenu", Q_ARG(QVariant, item->property(entries)));
    break;
  }
  settle(20);
  return app.mainWindow();
}

void openLongConversation(AppModel& model) {
  standardFolders(model);
  if (auto thread = conversationOf(model, 2)) openConversation(model, thread->id());
}

// ---- Today and triage ----

// A sign-in code from three minutes ago in the inbox of demo-work.
void addFreshCode(AppModel& model) {
  for (const auto& folder : model.store()->folders("demo-work")) {
    if (folder.role != FolderRole::inbox) continue;
    quillmere::IncomingHeader header;
    header.uid = 4'000'000'000u;
    header.messageID = "<tour-code@vercel.com>";
    header.subject = "Your sign-in code is 604 118";
    header.from = quillmere::Address{"Vercel", "security@vercel.com"};
    header.to = {quillmere::Address{"Alex Morgan", "alex@northwindlabs.com"}};
    header.date = model.now().adding(-180);
    model.store()->insertHeaders({header}, "demo-work", folder.id);
  }
}

// Today with every section: a fresh code, unread mail from people, what
// the user waits on and a snoozed conversation.
void todayFilled(AppModel& model) {
  addFreshCode(model);
  awaitSnapshot(model);
  if (model.threads().size() > 3) model.snooze(model.threads()[3], quillmere::SnoozeOption::tomorrow);
  model.dismissToast();
  awaitSnapshot(model);
}

// Every conversation of the inbox read, as a user would do it: the whole
// inbox listed (the People split leaves the updates out) and scrolled to
// its end (the list loads a page at a time and marking covers what is
// loaded), marked read, then the People split again.
void todayCaughtUp(AppModel& model) {
  model.setInboxSplit(quillmere::InboxSplit::all);
  awaitSnapshot(model);
  for (int page = 0; page < 20 && !model.isListComplete(); ++page) {
    const size_t listed = model.threads().size();
    model.loadMore();
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.threads().size() == listed && !model.isListComplete();)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  model.markAllRead();
  model.dismissToast();
  model.setInboxSplit(quillmere::InboxSplit::people);
  awaitSnapshot(model);
}

// The main window once the brief is in and the column has faded in, made
// tall enough for the whole screen down to the key hints.
QQuickWindow* todayWindow(QuillmereApp& app) {
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && !app.model().brief().isLoaded;)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  runFrames(app);
  if (auto* view = app.mainWindow()->findChild<QQuickItem*>(QStringLiteral("todayView"))) {
    const qreal missing = view->property("contentHeight").toReal() - view->height();
    if (missing > 0) app.mainWindow()->resize(app.mainWindow()->width(), app.mainWindow()->height() + qCeil(missing));
  }
  return runFrames(app);
}

// Triage on the inbox with its first conversation open and loaded.
void triageOpen(AppModel& model) {
  model.startTriage();
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.messages().empty();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Triage through the unread conversations, every one archived.
void triageFinished(AppModel& model) {
  model.setUnreadOnly(true);
  awaitSnapshot(model);
  model.startTriage();
  model.archiveAll(model.threads());
  model.setSelectedThreadID(std::nullopt);
  model.dismissToast();
  awaitSnapshot(model);
}

// Triage with conversations left and none open.
void triageNothingOpen(AppModel& model) {
  model.startTriage();
  model.setSelectedThreadID(std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtWebEngineQuick::initialize();
  // A QML error or warning in any window fails the tour.
  int qmlProblems = 0;
  quillmere::testing::reportQmlProblems([&qmlProblems](const QString&) { ++qmlProblems; });
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [NAME-FILTER]\n", argv[0]);
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "Couldn't create %s\n", argv[1]);
    return 1;
  }
  const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  constexpr int kSidebar = 340;  // points of the window the sidebar states keep

  std::vector<Screen> screens = {
      {"main-onboarding", false, 0, {}},
      {"main-demo", true, 0, standardFolders},
      {"settings", false, 0, {}, [](QuillmereApp& app) { app.showSettings(); return app.settingsWindow(); }},
      // The settings window's screens.
      {"settings-accent-custom", true, 0, {}, [](QuillmereApp& app) {
         return settingsWindow(app, quillmere::AccentChoice::custom(0x2F9E8F));
       }},
      {"settings-accent-system", true, 0, {}, [](QuillmereApp& app) {
         return settingsWindow(app, quillmere::AccentChoice::named(quillmere::AccentChoice::Kind::system));
       }},
      {"settings-general-login-error", true, 0, {}, settingsWithLoginError},
      {"settings-shortcuts", false, 0, {}, [](QuillmereApp& app) {
         return settingsWindow(app, {}, quillmere::SettingsTabs::indexOf(QStringLiteral("shortcuts")));
       }},
      // The Agents pane.
      {"settings-agents", false, 0, {}, [](QuillmereApp& app) {
         resetAgents();
         return agentsPane(app);
       }},
      {"settings-agents-states", false, 0, {}, [](QuillmereApp& app) {
         resetAgents();
         return agentsPane(app, agentStates);
       }},
      {"settings-agents-menu", false, 0, {}, [](QuillmereApp& app) {
         resetAgents();
         return agentMenuOpen(app);
       }},
      // The rules, snippets, notifications, AI and privacy panes.
      {"settings-rules-empty", false, 0, {}, [](QuillmereApp& app) { return settingsPane(app, "rules"); }},
      {"settings-rules", false, 0, sampleRules, rulesWithResult},
      {"settings-rule-editor-new", true, 0, standardFolders, [](QuillmereApp& app) { return ruleEditor(app, false); }},
      {"settings-rule-editor-folder", true, 0, [](AppModel& model) {
         standardFolders(model);
         sampleRules(model);
       },
       [](QuillmereApp& app) { return ruleEditor(app, true); }},
      {"settings-snippets", false, 0, {}, [](QuillmereApp& app) { return settingsPane(app, "snippets"); }},
      {"settings-notifications", false, 0, {}, [](QuillmereApp& app) { return settingsPane(app, "notifications"); }},
      {"settings-ai", false, 0, {}, [](QuillmereApp& app) {
         resetModels();
         return settingsPane(app, "ai");
       }},
      {"settings-ai-downloading", false, 0, {}, aiDownloading},
      {"settings-ai-in-use", false, 0, {}, aiInUse},
      {"settings-ai-error", false, 0, {}, aiError},
      {"settings-privacy", false, 0, {}, [](QuillmereApp& app) { return settingsPane(app, "privacy"); }},
      {"sidebar-one-account", true, kSidebar, [](AppModel& model) {
         keepAccounts(model, 1);
         addFolders(model, "demo-personal", {"Receipts", "Travel", "Travel/2026"});
         awaitSnapshot(model);
       }},
      {"sidebar-two-accounts", true, kSidebar, [](AppModel& model) {
         keepAccounts(model, 2);
         addFolders(model, "demo-work", {"Clients", "Projects"});
         awaitSnapshot(model);
         model.setAccountFilter(std::string("demo-work"));
         awaitSnapshot(model);
       }},
      {"sidebar-more-open", true, kSidebar, [](AppModel& model) { mailbox(model, Mailbox::trash); }},
      {"sidebar-folder-selected", true, kSidebar, [](AppModel& model) {
         standardFolders(model);
         model.showFolder(userFolder(model, "Northwind"));
         awaitSnapshot(model);
       }},
      {"sidebar-outbox", true, kSidebar, [](AppModel& model) {
         addOutbox(model);
         awaitSnapshot(model);
       }},
      {"sidebar-long-names", true, kSidebar, [](AppModel& model) {
         keepAccounts(model, 1);
         addFolders(model, "demo-personal",
                    {std::string(500, 'W'), "\xD7\xA7\xD7\x91\xD7\x9C\xD7\x95\xD7\xAA \xD7\x95\xD7\x97\xD7\xA9\xD7\x91\xD7\x95\xD7\xA0\xD7\x95\xD7\xAA",
                     "Trips \xF0\x9F\x8C\x8D\xE2\x9C\x88\xEF\xB8\x8F", "A/B testing/Results/2026/Q1/Week 12"});
         awaitSnapshot(model);
       }},
      {"two-columns-subscriptions", true, 0, [](AppModel& model) { model.setShowsSubscriptions(true); }},
      {"subscriptions-senders", true, 0, [](AppModel& model) { showSubscriptions(model, false); }},
      {"subscriptions-disabled", true, 0, [](AppModel& model) { showSubscriptions(model, true); }},
      {"subscriptions-confirmation", true, 0, [](AppModel& model) { showSubscriptions(model, false); },
       [](QuillmereApp& app) {
         if (auto* view = app.mainWindow()->findChild<quillmere::SubscriptionsModel*>())
           view->requestUnsubscribe(QStringLiteral("demo-personal|hello@thefold.news"));
         return app.mainWindow();
       }},
      // Last of them: the record stays in the settings for the screens after it.
      {"subscriptions-unsubscribed", true, 0, [](AppModel& model) {
         showSubscriptions(model, false);
         model.recordUnsubscribed("demo-personal", "no-reply@figma.com");
       }},
      {"sidebar-hidden", true, 0, [](AppModel& model) { model.setIsSidebarVisible(false); }},
      {"triage", true, 0, [](AppModel& model) { model.startTriage(); }},
      {"toast", true, 0, [](AppModel& model) {
         quillmere::Toast toast;
         toast.message = "Archived";
         toast.symbol = "archivebox.fill";
         toast.actionTitle = "Undo";
         model.presentToast(toast, false, [] {}, 600);
       }},
      {"folder-sheet-create", true, 0, [](AppModel& model) {
         standardFolders(model);
         model.setFolderSheet(FolderSheet{FolderSheet::Create{std::string("demo-studio"), std::nullopt, std::nullopt}});
       }},
      {"folder-sheet-label", true, 0, [](AppModel& model) {
         standardFolders(model);
         model.setFolderSheet(FolderSheet{FolderSheet::Create{std::nullopt, userFolder(model, "Clients"), std::nullopt}});
       }},
      {"folder-sheet-rename", true, 0, [](AppModel& model) {
         standardFolders(model);
         model.setFolderSheet(FolderSheet{FolderSheet::Rename{userFolder(model, "Projects")}});
       }},
      {"folder-delete-confirmation", true, 0, standardFolders, [](QuillmereApp& app) {
         auto* folders = app.mainWindow()->findChild<quillmere::FoldersSectionModel*>();
         if (folders) folders->requestDelete(userFolder(app.model(), "Projects").id);
         return app.mainWindow();
       }},
      {"menu-quillmere", true, 0, {}, [](QuillmereApp& app) { return openMenu(app, 0); }},
      {"menu-file", true, 0, {}, [](QuillmereApp& app) { return openMenu(app, 1); }},
      {"menu-view", true, 0, {}, [](QuillmereApp& app) { return openMenu(app, 2); }},
      {"menu-message", true, 0, {}, [](QuillmereApp& app) { return openMenu(app, 3, true); }},
      {"menu-message-nothing-open", true, 0, {}, [](QuillmereApp& app) { return openMenu(app, 3); }},
      {"menu-format", true, 0, {}, [](QuillmereApp& app) { return openMenu(app, 4); }},
      {"menu-help", true, 0, {}, [](QuillmereApp& app) { return openMenu(app, 5); }},
      {"menu-view-onboarding", false, 0, {}, [](QuillmereApp& app) { return openMenu(app, 2); }},
      {"menubar-people", true, 0, {}, [](QuillmereApp& app) { return trayPanel(app, "people"); }},
      {"menubar-updates", true, 0, {}, [](QuillmereApp& app) { return trayPanel(app, "updates"); }},
      {"menubar-all", true, 0, {}, [](QuillmereApp& app) { return trayPanel(app, "all"); }},
      {"menubar-empty", false, 0, {}, [](QuillmereApp& app) { return trayPanel(app, "people"); }},
      {"thread-assistant", true, 0, openWithAssistant, [](QuillmereApp& app) { return app.mainWindow(); },
       std::make_shared<CannedGeneration>(true)},
      {"thread-assistant-answer", true, 0, openWithAssistant, askAboutIt, std::make_shared<CannedGeneration>(true)},
      {"thread-assistant-no-engine", true, 0, openWithAssistant, [](QuillmereApp& app) { return app.mainWindow(); },
       std::make_shared<CannedGeneration>(false)},
  };
  // The composer, full and docked, and its dialogs and marks.
  screens.push_back({"composer-new", true, 0, newMessageWriting});
  screens.push_back({"composer-docked-reply", true, 0, dockedReply});
  screens.push_back({"composer-recipient-error", true, 0, newMessageWriting, [](QuillmereApp& app) {
                       return withComposer(app, [](quillmere::ComposerView& view) {
                         view.setTo(QStringLiteral("priya"));
                         view.setRecipientError(QStringLiteral("\u201Cpriya\u201D isn't a complete email address."));
                       });
                     }});
  screens.push_back({"composer-from-menu", true, 0, newMessageWriting, fromMenuOpen});
  screens.push_back({"composer-discard", true, 0, newMessageWriting, [](QuillmereApp& app) {
                       return withComposer(app, [](quillmere::ComposerView& view) {
                         view.setBody(QStringLiteral("Here are the numbers."));
                         view.setConfirmsDiscard(true);
                       });
                     }});
  screens.push_back({"composer-ai-draft", true, 0, dockedReply, [](QuillmereApp& app) {
                       return withComposer(app, [](quillmere::ComposerView& view) {
                         const QString text = QStringLiteral(
                             "Hi Priya,\n\nThanks for the reminder. I'll send the revenue figure by Wednesday noon "
                             "so you have it before Thursday's call.\n\nBest,\nAlex");
                         view.setBody(text);
                         view.setAIDraft(text);
                       });
                     }});
  // The Accounts pane: the list with a warning, the empty state, the editor
  // of each kind of account and each state of its checks, and removal.
  screens.push_back({"settings-accounts", false, 0, sampleAccounts,
                     [](QuillmereApp& app) { return accountsPane(app, nullptr); }});
  screens.push_back({"settings-accounts-empty", false, 0, {},
                     [](QuillmereApp& app) { return accountsPane(app, nullptr); }});
  screens.push_back({"settings-accounts-password", false, 0, sampleAccounts,
                     [](QuillmereApp& app) { return accountsPane(app, "tour-personal"); }});
  screens.push_back({"settings-accounts-microsoft", false, 0, sampleAccounts,
                     [](QuillmereApp& app) { return accountsPane(app, "tour-outlook", "signInSection"); }});
  screens.push_back({"settings-accounts-password-open", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "signInSection", [](quillmere::AccountsSettingsModel& pane) {
                         pane.editor()->setShowsPassword(true);
                         pane.editor()->setNewPassword(QStringLiteral("abcd efgh ijkl mnop"));
                       });
                     }});
  screens.push_back({"settings-accounts-checking", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "serversSection", [](quillmere::AccountsSettingsModel& pane) {
                         fakeServers(pane, {});
                         pane.editor()->setSmtpPortText(QStringLiteral("587"));
                         pane.editor()->saveAndReconnect();
                       });
                     }});
  screens.push_back({"settings-accounts-success", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "serversSection", [](quillmere::AccountsSettingsModel& pane) {
                         fakeServers(pane, [] {});
                         pane.editor()->checkConnection();
                       });
                     }});
  screens.push_back({"settings-accounts-failure", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "serversSection", [](quillmere::AccountsSettingsModel& pane) {
                         fakeServers(pane, [] {
                           throw quillmere::ConnectFailure::sendingFailed(
                               "The server refused the sign-in: 535 5.7.8 Username and Password not accepted. "
                               "Learn more at https://support.google.com/mail/?p=BadCredentials");
                         });
                         pane.editor()->checkConnection();
                       });
                     }});
  screens.push_back({"settings-accounts-remove", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", nullptr, [](quillmere::AccountsSettingsModel& pane) {
                         pane.editor()->setConfirmsRemoval(true);
                       });
                     }});

  // The composer's bottom bar, its menus and panel, the quote and the chips.
  screens.push_back({"composer-bar-wide", true, 0, [](AppModel& model) {
                       newMessageWithFiles(model);
                       if (auto* view = quillmere::ComposerHost::of(&model)->composer())
                         view->chooseFollowUp(QStringLiteral("threeDays"));
                     }});
  screens.push_back({"composer-bar-narrow", true, 0, newMessageWriting, narrowWindow});
  screens.push_back({"composer-later-menu", true, 0, newMessageWriting, clickNamed("laterMenu")});
  screens.push_back({"composer-schedule-panel", true, 0, newMessageWriting, [](QuillmereApp& app) {
                       return withComposer(app, [](quillmere::ComposerView& view) { view.chooseSendTime(); });
                     }});
  screens.push_back({"composer-chips", true, 0, newMessageWithFiles});
  screens.push_back({"composer-quote-open", true, 0, dockedReply, [](QuillmereApp& app) {
                       return withComposer(app, [](quillmere::ComposerView& view) { view.setShowsQuote(true); });
                     }});
  screens.push_back({"composer-snippet-menu", true, 0, newMessageWriting, clickNamed("snippetMenu")});
  screens.push_back({"composer-follow-up-menu", true, 0, [](AppModel& model) {
                       newMessageWriting(model);
                       if (auto* view = quillmere::ComposerHost::of(&model)->composer())
                         view->chooseFollowUp(QStringLiteral("oneWeek"));
                     }, clickNamed("followUpMenu")});
  screens.push_back({"composer-attachment-error", true, 0, newMessageWithFiles, [](QuillmereApp& app) {
                       return withComposer(app, [](quillmere::ComposerView& view) {
                         view.setAttachmentError(
                             QStringLiteral("Attachments are limited to 25 MB in total. Site video.mov wasn't added."));
                       });
                     }});
  // The composer's AI writer, each state reached through the writer.
  {
    using Ending = WriterGeneration::Ending;
    auto newMessage = [](AppModel& model) {
      model.newMessage();
      settle();
      if (auto* view = quillmere::ComposerHost::of(&model)->composer())
        view->setTo(QStringLiteral("Priya Shah <priya@northwindlabs.com>"));
    };
    auto write = [](quillmere::AIWriter& writer) { writer.writeWithAI(QStringLiteral("send Priya the quarterly numbers")); };
    screens.push_back({"composer-ai-unavailable", true, 0, newMessage, [](QuillmereApp& app) { return app.mainWindow(); },
                       std::make_shared<CannedGeneration>(false)});
    screens.push_back({"composer-ai-reply-chips", true, 0, dockedReply, [](QuillmereApp& app) {
                         return withComposer(app, [](quillmere::ComposerView& view) { view.setBody({}); });
                       }, writerGeneration(Ending::finish)});
    screens.push_back({"composer-ai-new-chips", true, 0, newMessage, [](QuillmereApp& app) { return app.mainWindow(); },
                       writerGeneration(Ending::finish)});
    screens.push_back({"composer-ai-writing", true, 0, newMessage, writerAsked(write, true),
                       writerGeneration(Ending::stayOpen)});
    screens.push_back({"composer-ai-written", true, 0, newMessage, writerAsked(write), writerGeneration(Ending::finish)});
    screens.push_back({"composer-ai-failed", true, 0, newMessage, writerAsked(write), writerGeneration(Ending::fail)});
    screens.push_back({"composer-ai-history", true, 0, newMessage, writtenThenChanged, writerGeneration(Ending::finish)});
  }
  // The conversation table, with the sidebar beside it.
  constexpr int kList = 622;
  screens.push_back({"list-sections", true, kList, {}, listWindow});
  screens.push_back({"list-pinned-selected", true, kList, pinAndSelect, listWindow});
  screens.push_back({"list-floating-header", true, kList, {}, scrolledList});
  screens.push_back({"list-bundles", true, kList, updatesWithBundleOpen, listWindow});
  screens.push_back({"list-bundle-open", true, kList, updatesWithBundleOpen, openFirstBundle});
  screens.push_back({"list-two-accounts", true, kList, [](AppModel& model) {
                       keepAccounts(model, 2);
                       awaitSnapshot(model);
                     }, listWindow});
  screens.push_back({"list-compact", true, kList, [](AppModel& model) {
                       quillmere::Settings::standard().set("listDensity", "compact");
                       if (auto selected = listed(model, 1)) model.setSelectedThreadID(selected->id());
                     }, listWindow});

  // The list pane: search, swipes, menus and empty states.
  screens.push_back({"list-search-hints", true, kList, [](AppModel& model) {
                       standardFolders(model);
                       searchFor(model, "invoice from priya unread");
                     }, listWindow});
  screens.push_back({"list-swiped-leading", true, kList, [](AppModel&) {},
                     [](QuillmereApp& app) { return swiped(app, "leading"); }});
  screens.push_back({"list-swiped-trailing", true, kList, [](AppModel&) {},
                     [](QuillmereApp& app) { return swiped(app, "trailing"); }});
  // The submenus open beside the list: the whole window.
  screens.push_back({"list-context-menu-labels", true, 0, standardFolders,
                     [](QuillmereApp& app) { return rowMenu(app, "demo-work", "Add Label"); }});
  screens.push_back({"list-context-menu-folders", true, 0, standardFolders,
                     [](QuillmereApp& app) { return rowMenu(app, "demo-studio", "Move To"); }});
  screens.push_back({"list-filter-menu", true, kList, [](AppModel& model) { model.setUnreadOnly(true); },
                     [](QuillmereApp& app) { return toolbarMenu(app, "filterButton"); }});
  screens.push_back({"list-more-menu", true, kList, {}, [](QuillmereApp& app) { return toolbarMenu(app, "moreButton"); }});
  screens.push_back({"list-empty-search", true, kList, [](AppModel& model) { searchFor(model, "  zebra crossing "); },
                     listWindow});
  screens.push_back({"list-empty-filter", true, kList, [](AppModel& model) {
                       model.setMailbox(Mailbox::archive);
                       model.setUnreadOnly(true);
                       model.setStarredOnly(true);
                       awaitSnapshot(model);
                     }, listWindow});
  // The first mailbox of the demo with nothing in it.
  screens.push_back({"list-empty-mailbox", true, kList, [](AppModel& model) {
                       for (Mailbox box : {Mailbox::snoozed, Mailbox::junk, Mailbox::trash, Mailbox::starred, Mailbox::sent}) {
                         mailbox(model, box);
                         if (model.threads().empty()) break;
                       }
                     }, listWindow});

  // The command palette.
  screens.push_back({"palette-empty", true, 0, standardFolders, palette(false, "")});
  screens.push_back({"palette-conversation", true, 0, standardFolders, palette(true, "")});
  screens.push_back({"palette-filtered", true, 0, standardFolders, palette(true, "arch")});
  screens.push_back({"palette-structured", true, 0, standardFolders, palette(true, "unread")});
  screens.push_back({"palette-no-match", true, 0, standardFolders, palette(true, "quarterly budget")});

  // The reader: a conversation, its code and summary, the empty state, the
  // toolbar's menus and several selected conversations.
  auto withCanned = std::make_shared<CannedGeneration>(true);
  screens.push_back({"reader-conversation", true, 0, openCodeConversation, summarized, withCanned});
  screens.push_back({"reader-messages", true, 0, openLongConversation, listWindow});
  screens.push_back({"reader-code-expired", true, 0, [](AppModel& model) {
                       mailbox(model, Mailbox::archive);
                       for (const auto& thread : model.threads())
                         if (thread.subject.find("sign-in code") != std::string::npos) return openConversation(model, thread.id());
                     }, listWindow});
  screens.push_back({"reader-empty", true, 0, [](AppModel& model) { mailbox(model, Mailbox::archive); }, listWindow});
  screens.push_back({"reader-nothing", true, 0, [](AppModel& model) { mailbox(model, Mailbox::junk); }, listWindow});
  screens.push_back({"reader-menu-reply", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "replyButton", "splitEntries"); }});
  screens.push_back({"reader-menu-folder", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "folderMenuButton", "entries"); }});
  screens.push_back({"reader-menu-snooze", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "snoozeMenuButton", "entries"); }});
  screens.push_back({"reader-menu-more", true, 0, openLongConversation,
                     [](QuillmereApp& app) { return toolbarMenu(app, "moreMenuButton", "entries"); }});
  screens.push_back({"reader-assistant", true, 0, [](AppModel& model) {
                       openLongConversation(model);
                       model.setShowsThreadAssistant(true);
                     }, listWindow, withCanned});
  screens.push_back({"reader-bulk", true, 0, [](AppModel& model) {
                       std::set<std::string> ids;
                       for (size_t i = 0; i < 3 && i < model.threads().size(); ++i) ids.insert(model.threads()[i].id());
                       model.setSelectedIDs(ids);
                     }, listWindow});

  // The assistant pane and its chat history.
  auto answers = std::make_shared<AnswerGeneration>(false);
  auto paneWindow = [](QuillmereApp& app) { return app.mainWindow(); };
  screens.push_back({"assistant-empty", true, 0, assistantPane(true), paneWindow, answers});
  screens.push_back({"assistant-empty-basic", true, 0, assistantPane(false), paneWindow, std::make_shared<CannedGeneration>(false)});
  screens.push_back({"assistant-answering", true, 0, assistantPane(true, {"What needs me today?"}), paneWindow,
                     std::make_shared<AnswerGeneration>(true)});
  screens.push_back({"assistant-idle", true, 0, assistantPane(true, {"What needs me today?", "Anything else?"}), paneWindow, answers});
  screens.push_back({"assistant-history", true, 0, assistantPane(true, {"What needs me today?"}), historyPopover(""), answers});
  screens.push_back({"assistant-history-no-match", true, 0, assistantPane(true), historyPopover("quarterly budget"), answers});
  screens.push_back({"assistant-history-empty", true, 0, assistantPane(false), historyPopover(""), answers});
  screens.push_back({"assistant-history-clear", true, 0, assistantPane(true), historyPopover("", true), answers});

  // The Today screen and triage.
  screens.push_back({"today-filled", true, 0, todayFilled, todayWindow});
  screens.push_back({"today-caught-up", true, 0, todayCaughtUp, todayWindow});
  screens.push_back({"triage-bar", true, 0, triageOpen, [](QuillmereApp& app) { return runFrames(app); }});
  screens.push_back({"triage-done", true, 0, triageFinished, [](QuillmereApp& app) { return runFrames(app); }});
  screens.push_back({"triage-nothing-open", true, 0, triageNothingOpen, [](QuillmereApp& app) { return runFrames(app); }});

  // Widths: the main window from its minimum (980) to wide, with a
  // conversation open and with the composer, full and docked; the settings
  // window from its minimum (700).
  for (int width : {980, 1120, 1680}) {
    const std::string at = "-width-" + std::to_string(width);
    screens.push_back({"main" + at, true, 0, openLongConversation, atWidth(width, mainWindowOf)});
    screens.push_back({"composer" + at, true, 0, newMessageWriting, atWidth(width, mainWindowOf)});
    screens.push_back({"composer-docked" + at, true, 0, dockedReply, atWidth(width, mainWindowOf)});
  }
  for (int width : {700, 820, 1000})
    screens.push_back({"settings-width-" + std::to_string(width), true, 0, {}, atWidth(width, generalSettings)});
  // The panel beside a conversation at the window's minimum.
  screens.push_back({"thread-assistant-width-980", true, 0, openWithAssistant, atWidth(980, mainWindowOf),
                     std::make_shared<CannedGeneration>(true)});
  // At the minimum the bar has no room for the attachment error beside it.
  screens.push_back({"composer-attachment-error-width-980", true, 0, [](AppModel& model) {
                       newMessageWithFiles(model);
                       if (auto* view = quillmere::ComposerHost::of(&model)->composer())
                         view->setAttachmentError(
                             QStringLiteral("Attachments are limited to 25 MB in total. Site video.mov wasn't added."));
                     }, atWidth(980, mainWindowOf)});
  screens.push_back({"composer-docked-schedule-width-980", true, 0, dockedReply, [](QuillmereApp& app) {
                       atWidth(980, mainWindowOf)(app);
                       return withComposer(app, [](quillmere::ComposerView& view) { view.chooseSendTime(); });
                     }});
  // A bundle row in the whole window, and the sidebar's "Not sent" card.
  screens.push_back({"main-bundles", true, 0, updatesWithBundleOpen, listWindow});
  screens.push_back({"sidebar-not-sent", true, 0, [](AppModel& model) {
                       addFailedSend(model);
                       awaitSnapshot(model);
                     }});

  for (Mailbox box : quillmere::EnumCases<Mailbox>::all) {
    std::string name = "sidebar-mailbox-" + std::string(rawValue(box));
    screens.push_back({name, true, kSidebar, [box](AppModel& model) { mailbox(model, box); }});
  }

  bool ok = true;
  for (const Screen& screen : screens) {
    if (!filter.isEmpty() && !QString::fromStdString(screen.name).contains(filter)) continue;
    // Each screen over a fresh model in a folder of its own.
    QDir data(QDir::temp().filePath(QStringLiteral("quillmere-tour-") + QString::fromStdString(screen.name)));
    data.removeRecursively();
    quillmere::AppModelOptions options;
    options.demo = screen.demo;
    options.directory = data.path().toStdString();
    options.textGeneration = screen.generation;
    auto app = std::make_unique<QuillmereApp>(options, quillmere::LaunchSteps{});
    if (screen.prepare) {
      awaitSnapshot(app->model());
      screen.prepare(app->model());
      settle(40);  // rows that fade in have finished
    }
    QQuickWindow* window = screen.window(*app);
    ok = window && save(window, out, QString::fromStdString(screen.name), screen.crop) && ok;
    // A screen's density and inbox split stay its own.
    quillmere::Settings::standard().remove("listDensity");
    quillmere::Settings::standard().remove("inboxSplit");
    app.reset();
    data.removeRecursively();
  }
  if (qmlProblems > 0) {
    std::fprintf(stderr, "%d QML errors or warnings (printed above)\n", qmlProblems);
    ok = false;
  }
  return ok ? 0 : 1;
}
