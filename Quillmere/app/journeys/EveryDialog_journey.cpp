// The main window's dialogs, sheets, windows, pickers and menus
// (EveryDialog.h), in two journeys that run side by side; the tray's panel;
// and the Microsoft sign-in window over the Add Account sheet.
#include <QCursor>

#include <string>
#include <utility>
#include <vector>

#include "app/TrayIcon.h"
#include "app/journeys/EveryDialog.h"
#include "engine/MicrosoftOAuth.h"
#include "models/app/Assistant.h"
#include "platform/Settings.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/FakeTrayHost.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

// The tray's panel window, while it is shown.
QWindow* trayPanel() {
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible() && window->objectName() == QLatin1String("menuBarWindow")) return window;
  return nullptr;
}

TEST_F(EveryDialogJourney, ListAndSidebar) {
  startWithMail();
  // A folder of her own, for the folder menu, sheets and submenus, made by
  // the folders' plus and its sheet.
  click(inside(item(QStringLiteral("foldersHeading")), "headingPlus"));
  click(item(QStringLiteral("folderSheetName"), 10s));
  type("Projects");
  click(item(QStringLiteral("folderSheetConfirm")));
  ASSERT_TRUE(startingWith("folder-", 30s)) << "no folder row";
  // A second account, Bob's, at the same server: a new folder's sheet then
  // asks which account the folder goes in.
  model().addAccount(Account::make("bob-acct", "Bob", "bob@example.com", "Bob Example", Provider::imap, 0,
                                   Dovecot::kHost, dovecot().imapsPort(), ConnectionSecurity::tls, Dovecot::kHost,
                                   smtp().port(), ConnectionSecurity::startTLS, "bob", AuthKind::password, ""),
                     "bob-password");
  ASSERT_TRUE(waitFor([&] { return model().accounts().size() == 2; }));

  auto rowMenu = [this] { rightClick(tableRow("The notes")); };
  auto folderMenu = [this] { rightClick(startingWith("folder-")); };
  // The item of the folder menu whose title starts with `title`, chosen.
  auto fromFolderMenu = [&, this](const char* title) {
    return [&, this, title] {
      folderMenu();
      waitFor(showing("folderMenu"));
      click(menuItem(QString::fromLatin1(title)));
    };
  };
  // The picker of that name in a new folder's sheet, clicked.
  auto inNewFolderSheet = [this](const char* picker) {
    return [this, picker] {
      click(inside(item(QStringLiteral("foldersHeading")), "headingPlus"));
      click(item(QString::fromLatin1(picker), 10s));
    };
  };
  const std::vector<Step> steps = {
      // The list.
      {"command palette", [this] { key("ctrl+k"); }, showing("commandPalette")},
      {"filter menu", clicking("filterButton"), showing("filterMenu")},
      {"list actions menu", clicking("moreButton"), showing("listActionsMenu")},
      {"row context menu", rowMenu, showing("rowContextMenu")},
      {"row menu's Snooze submenu", openingSubmenu(rowMenu), submenuOpen, nullptr, menuOpen},
      {"row menu's Move submenu", openingSubmenu(rowMenu, 1), submenuOpen, nullptr, menuOpen},
      // The multiple selection's move menu, offering her folder.
      {"bulk move menu",
       [this] {
         click(tableRow("The notes"));
         click(tableRow("Lunch on Friday"), std::nullopt, "ctrl");
         click(item(QStringLiteral("bulkMoveTo"), 10s));
       },
       popupOpen},
      // The sidebar.
      {"account picker menu", clicking("accountPicker"), showing("accountPickerMenu")},
      {"mailbox menu", [this] { rightClick(item(QStringLiteral("mailbox-inbox"))); }, popupOpen},
      {"folder menu", folderMenu, showing("folderMenu")},
      {"folder menu's Colour submenu", openingSubmenu(folderMenu), submenuOpen, nullptr, menuOpen},
      {"account menu", [this] { rightClick(startingWith("account-")); }, popupOpen},
      {"footer menu", [this] { rightClick(item(QStringLiteral("footerTitle"))); }, popupOpen},
      {"folder sheet", fromFolderMenu("Rename"), showing("folderSheetView")},
      {"folder sheet's Account picker", inNewFolderSheet("folderSheetAccount"),
       [] { return pickerOpen("folderSheetAccount"); }, nullptr, showing("folderSheetView")},
      {"folder sheet's Inside picker", inNewFolderSheet("folderSheetParent"),
       [] { return pickerOpen("folderSheetParent"); }, nullptr, showing("folderSheetView")},
      {"delete folder dialog", fromFolderMenu("Delete"), showing("deleteFolderDialog")},
      // The assistant's history, and its confirmation once a chat is kept.
      {"assistant history",
       [this] {
         click(item(QStringLiteral("assistantRow")));
         click(item(QStringLiteral("historyButton"), 10s));
       },
       showing("historyPopover")},
      {"clear history dialog",
       [this] {
         click(item(QStringLiteral("assistantRow")));
         click(item(QStringLiteral("questionField"), 10s));
         type("Where are the notes?");
         key("Return");
         waitFor([&] { return !model().assistant()->chats().empty(); }, 20s);
         click(item(QStringLiteral("historyButton")));
         click(item(QStringLiteral("historyClear"), 10s));
       },
       showing("clearHistoryDialog"), nullptr, showing("historyPopover")},
      // Another window: the add-account sheet.
      {"add-account sheet", [this] { click(inside(item(QStringLiteral("accountsHeading")), "headingPlus")); },
       aWindow("Add Account")},
  };
  ASSERT_NO_FATAL_FAILURE(openEach(steps, [this] { return backInTheList(); }));
}

TEST_F(EveryDialogJourney, ReaderAndMenuBar) {
  startWithMail();
  auto notes = [this] {
    click(tableRow("The notes"));
    waitFor([&] { return openSubject() == "The notes"; });
  };
  auto moreMenu = [&, this] {
    notes();
    click(item(QStringLiteral("moreMenuButton")));
  };
  // The item of the menu-bar menu `title` whose title starts with `entry`.
  auto fromMenuBar = [this](const char* title, const char* entry) {
    return [this, title, entry] {
      click(menuBarItem(QString::fromLatin1(title)));
      click(menuItem(QString::fromUtf8(entry)));
    };
  };
  std::vector<Step> steps = {
      // The reader.
      {"move menu", [&, this] { notes(); click(item(QStringLiteral("folderMenuButton"))); }, popupOpen},
      {"snooze menu", [&, this] { notes(); click(item(QStringLiteral("snoozeMenuButton"))); }, popupOpen},
      {"reader's more menu", moreMenu, popupOpen},
      {"reader's follow-up submenu", openingSubmenu(moreMenu), submenuOpen, nullptr, menuOpen},
      {"attachment menu", [&, this] { notes(); rightClick(item(QStringLiteral("attachmentTile"), 30s)); }, popupOpen},
      {"attachment preview window", [&, this] { notes(); click(item(QStringLiteral("attachmentTile"), 30s)); },
       showing("attachmentPreviewWindow")},
      {"unsubscribe confirmation",
       [this] {
         click(tableRow("This week's letter"));
         click(item(QStringLiteral("unsubscribeButton"), 20s));
       },
       showing("messageUnsubscribeDialog")},
      // The subscriptions' confirmation.
      {"unsubscribe dialog",
       [this] {
         click(item(QStringLiteral("subscriptionsRow")));
         click(item(QStringLiteral("subscriptionUnsubscribe"), 20s));
       },
       showing("unsubscribeDialog")},
  };
  // Each menu of the menu bar, opened by its title and closed by Escape with
  // the pointer left on the title: the bar must not stay in its open mode,
  // where the next title opens on hover and the click closes it again.
  for (const char* title : {"Quillmere", "File", "View", "Message", "Format", "Help"}) {
    steps.push_back({title, [this, title] { click(menuBarItem(QString::fromLatin1(title))); }, popupOpen});
  }
  // Closed by its title instead, the next title still opens on a click.
  for (const auto& [title, name] : {std::pair{"File", "File, closed by its title"},
                                    std::pair{"View", "View, closed by its title"}}) {
    auto clickTitle = [this, title] { click(menuBarItem(QString::fromLatin1(title))); };
    steps.push_back({name, clickTitle, popupOpen, clickTitle});
  }
  // What the menu bar's items open.
  steps.push_back({"Message's Snooze submenu", openingSubmenu([&, this] {
                     notes();
                     click(menuBarItem(QStringLiteral("Message")));
                   }),
                   submenuOpen, nullptr, menuOpen});
  steps.push_back({"About box", fromMenuBar("Quillmere", "About"), aWindow("About Quillmere")});
  steps.push_back({"update check box", fromMenuBar("Quillmere", "Check for Updates"), aWindow("Check for Updates")});
  ASSERT_NO_FATAL_FAILURE(openEach(steps, [this] { return backInTheList(); }));
}

TEST_F(EveryDialogJourney, TrayPanel) {
  // A desktop whose panel shows tray items, there before the application
  // looks for it.
  FakeTrayHost tray;
  ASSERT_TRUE(tray.ready());
  startWithMail();
  click(tableRow("The notes"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "The notes"; }));
  app().startTray();
  ASSERT_TRUE(waitFor([&] { return app().tray()->isShown() && !tray.items().isEmpty(); }))
      << "no item in the tray";

  auto panelShown = [] { return trayPanel() != nullptr; };
  auto clickTheItem = [&] { tray.click(QCursor::pos()); };
  const std::vector<Step> steps = {
      {"tray panel", clickTheItem, panelShown},
      {"tray panel's menu",
       [&, this] {
         clickTheItem();
         waitFor(panelShown);
         click(namedIn(trayPanel(), "panelSettingsButton"));
       },
       showing("panelSettingsMenu"), nullptr, panelShown},
  };
  ASSERT_NO_FATAL_FAILURE(openEach(steps, [this] { return listAnswers(); }));
}

TEST_F(EveryDialogJourney, MicrosoftSignInWindow) {
  startWithMail();
  click(tableRow("The notes"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "The notes"; }));
  // Microsoft's sign-in page, played by a server on loopback: the settings
  // name the registration and the host, as a build carrying its own does.
  HttpsServer microsoft(TestCA::shared().localhost().certificateFile, TestCA::shared().localhost().keyFile);
  HttpsServer::Reply page;
  page.headers = {{"Content-Type", "text/html"}};
  page.body = "<html><body><h1>Sign in</h1></body></html>";
  microsoft.setReply(page);
  Settings settings = Settings::standard();
  settings.set(MicrosoftOAuth::Configuration::kClientIDKey, "journey-client");
  settings.set(MicrosoftOAuth::Configuration::kHostKey, "localhost:" + std::to_string(microsoft.port()));

  // The Add Account sheet at the sign-in step of an Outlook address.
  click(inside(item(QStringLiteral("accountsHeading")), "headingPlus"));
  QWindow* sheet = nullptr;
  ASSERT_TRUE(waitFor([&] { return (sheet = windowTitled(QStringLiteral("Add Account"))) && sheet->isActive(); }));
  click(namedIn(sheet, "addressField"));
  type("ann@outlook.com");
  click(namedIn(sheet, "continueButton"));
  ASSERT_TRUE(namedIn(sheet, "signInWithMicrosoft")) << "no sign-in step";

  const std::vector<Step> steps = {
      {"Microsoft sign-in window", [&, this] { click(namedIn(sheet, "signInWithMicrosoft")); },
       aWindow("Sign in with Microsoft"),
       // Closed as its title bar's button closes it (no window manager here
       // to ask).
       [] {
         if (QWindow* signIn = windowTitled(QStringLiteral("Sign in with Microsoft"))) signIn->close();
       }},
  };
  ASSERT_NO_FATAL_FAILURE(openEach(steps, [&]() -> std::string {
    // Back in the sheet, on the same step, which has the keyboard again.
    if (!windowTitled(QStringLiteral("Add Account"))) return "the sheet closed";
    if (!waitFor([&] { return sheet->isActive(); }, 5s)) return "the sheet never got the keyboard back";
    if (!namedIn(sheet, "signInWithMicrosoft")) return "the sheet left the sign-in step";
    return "";
  }));
  // The sheet closes as its title bar's button closes it (this step of the
  // sheet has no Cancel), and the list has the keyboard again.
  sheet->close();
  ASSERT_TRUE(waitFor([&] { return !windowTitled(QStringLiteral("Add Account")); })) << "the sheet stayed open";
  EXPECT_EQ(listAnswers(), "");
}

}  // namespace
}  // namespace quillmere::testing
