// The settings window: its accent, the General, Shortcuts, Rules, Snippets,
// Notifications and Privacy panes, with the Agents and AI panes between them.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <fstream>

#include "app/QuillmereApp.h"
#include "desktop/Autostart.h"
#include "models/app/AccentStore.h"
#include "models/settings/GeneralSettingsModel.h"
#include "models/settings/RulesSettingsModel.h"
#include "models/settings/SettingsPane.h"

namespace quillmere::tour {

QQuickWindow* settingsWindow(QuillmereApp& app, const AccentChoice& accent, int tab) {
  AccentStore::shared().setChoice(accent);
  app.showSettings();
  QQuickWindow* window = app.settingsWindow();
  if (window) window->setProperty("currentIndex", tab);
  return window;
}

QQuickWindow* settingsPane(QuillmereApp& app, const char* pane) {
  return settingsWindow(app, {}, SettingsTabs::indexOf(QString::fromLatin1(pane)));
}

QQuickWindow* generalSettings(QuillmereApp& app) {
  app.showSettings();
  return app.settingsWindow();
}

namespace {

// The General pane after the desktop refused the login item: a file
// stands where the autostart folder should be.
QQuickWindow* settingsWithLoginError(QuillmereApp& app) {
  const auto folder = Autostart::entryFile().parent_path();
  std::filesystem::create_directories(folder.parent_path());
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  QQuickWindow* window = settingsWindow(app, {});
  if (auto* general = window ? window->findChild<GeneralSettingsModel*>() : nullptr)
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

// Three rules: moving receipts into a folder of one account, archiving
// notifications, and one switched off.
void sampleRules(AppModel& model) {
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

RulesSettingsModel* rulesPane(QQuickWindow* window) {
  return window ? window->findChild<RulesSettingsModel*>() : nullptr;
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

// The General pane with its Appearance picker open: the menus' list under
// its button, its frames drawn until the list has come in.
QQuickWindow* settingsWithPickerOpen(QuillmereApp& app) {
  QQuickWindow* window = settingsWindow(app, {});
  settle(20);
  if (auto* row = window ? window->findChild<QQuickItem*>(QStringLiteral("appearancePicker")) : nullptr)
    if (auto* picker = row->findChild<QQuickItem*>(QStringLiteral("picker")))
      if (auto* popup = picker->property("popup").value<QObject*>()) QMetaObject::invokeMethod(popup, "open");
  for (QDeadlineTimer deadline(600); window && !deadline.hasExpired();) {
    window->grabWindow();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return window;
}

}  // namespace

Screens settingsScreens() {
  Screens screens = {
      {"settings", false, 0, {}, [](QuillmereApp& app) { app.showSettings(); return app.settingsWindow(); }},
      {"settings-accent-custom", true, 0, {}, [](QuillmereApp& app) {
         return settingsWindow(app, AccentChoice::custom(0x2F9E8F));
       }},
      {"settings-accent-system", true, 0, {}, [](QuillmereApp& app) {
         return settingsWindow(app, AccentChoice::named(AccentChoice::Kind::system));
       }},
      {"settings-general-login-error", true, 0, {}, settingsWithLoginError},
      {"settings-picker-open", false, 0, {}, settingsWithPickerOpen},
      {"settings-shortcuts", false, 0, {}, [](QuillmereApp& app) {
         return settingsWindow(app, {}, SettingsTabs::indexOf(QStringLiteral("shortcuts")));
       }},
  };
  append(screens, agentsScreens());
  append(screens, {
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
  });
  append(screens, aiSettingsScreens());
  screens.push_back({"settings-privacy", false, 0, {}, [](QuillmereApp& app) { return settingsPane(app, "privacy"); }});
  return screens;
}

}  // namespace quillmere::tour
