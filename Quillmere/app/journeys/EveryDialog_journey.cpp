// The dialogs, sheets, windows, pickers and menus of the main window, the
// settings window and a new message, opened once by the means a person
// uses, on the machine scripts/setup.sh sets up: most are made only when
// first opened, so a QML module missing at run time (or any other fault of
// theirs) shows here as a warning or a crash, not in a person's hands.
// Each closes with Escape, and leaves the keyboard where the person can go
// on: back in the main window, Escape gives the list the keyboard and j, k
// and Return work there; in a new message, the message stays open.
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <utility>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "models/settings/SettingsPane.h"
#include "models/testing/ServerAccountTesting.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class EveryDialogJourney : public Journey {
 protected:
  // The object of that name in any shown window while it is open (a popup)
  // or visible (anything else). Popups are not items: they are found as the
  // object children of the items that declare them.
  static QObject* shown(const QString& name) {
    return find([&](QObject* object) { return object->objectName() == name; });
  }
  // Any menu, popover or dialog open in any window (tooltips aside).
  static bool popupOpen() {
    return find([](QObject* object) {
             return object->inherits("QQuickPopup") && !object->inherits("QQuickToolTip");
           }) != nullptr;
  }
  static QObject* find(const std::function<bool(QObject*)>& matches) {
    std::function<QObject*(QQuickItem*)> search = [&](QQuickItem* at) -> QObject* {
      if (!at->isVisible()) return nullptr;
      if (matches(at)) return at;
      for (QObject* child : at->children()) {
        if (child->isWidgetType() || qobject_cast<QQuickItem*>(child) || !matches(child)) continue;
        const QVariant opened = child->property("opened");
        if (opened.isValid() ? opened.toBool() : child->property("visible").toBool()) return child;
      }
      for (QQuickItem* item : at->childItems())
        if (QObject* found = search(item)) return found;
      return nullptr;
    };
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (!window->isVisible()) continue;
      if (matches(window)) return window;
      if (auto* quick = qobject_cast<QQuickWindow*>(window))
        if (QObject* found = search(quick->contentItem())) return found;
    }
    return nullptr;
  }
  static QQuickWindow* windowTitled(const QString& title) {
    for (QWindow* window : QGuiApplication::topLevelWindows())
      if (window->isVisible() && window->title() == title) return qobject_cast<QQuickWindow*>(window);
    return nullptr;
  }
  // The visible item in `window` for which `matches` holds, waiting for it.
  static QQuickItem* itemIn(QQuickWindow* window, const std::function<bool(QQuickItem*)>& matches) {
    QQuickItem* found = nullptr;
    waitFor([&] { return window && (found = findVisible(window->contentItem(), matches)) != nullptr; }, 5s);
    return found;
  }
  // The visible item of the main window for which `matches` holds, waiting
  // for it.
  QQuickItem* any(const std::function<bool(QQuickItem*)>& matches, std::chrono::milliseconds limit = 5s) const {
    QQuickItem* found = nullptr;
    waitFor([&] { return (found = findVisible(window()->contentItem(), matches)) != nullptr; }, limit);
    return found;
  }
  // The menu item whose title starts with `text`.
  QQuickItem* menuItem(const QString& text) const {
    return any([&](QQuickItem* entry) {
      return entry->inherits("QQuickMenuItem") && entry->property("text").toString().startsWith(text);
    });
  }
  QQuickItem* menuBarItem(const QString& title) const {
    return any([&](QQuickItem* entry) {
      return entry->inherits("QQuickMenuBarItem") && entry->property("text").toString() == title;
    });
  }
  QQuickItem* startingWith(const char* prefix, std::chrono::milliseconds limit = 5s) const {
    return any([prefix](QQuickItem* entry) { return entry->objectName().startsWith(QLatin1String(prefix)); }, limit);
  }
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  bool inList() const { return focusedItem() && focusedItem()->objectName() == QLatin1String("threadTable"); }

  // Back in the main window, Escape gives the list the keyboard and its
  // keys answer: j or k opens the other conversation, Return keeps it open
  // with the keyboard in the list. Empty when all of that holds, else what
  // did not.
  std::string listAnswers() {
    if (!waitFor([&] { return window()->isActive(); }, 5s)) return "the main window never got the keyboard back";
    key("Escape");
    if (!waitFor([&] { return inList(); }, 5s))
      return std::string("Escape did not give the list the keyboard, ") +
             (focusedItem() ? focusedItem()->metaObject()->className() : "nothing") + " has it";
    // The first Escape may have only brought the keyboard back: a second
    // ends a multiple selection, as its panel says.
    if (model().selectedIDs().size() >= 2) key("Escape");
    const std::string before = openSubject();
    const std::vector<std::string> rows = tableRows();
    const bool last = !rows.empty() && !before.empty() && rows.back().find(before) != std::string::npos;
    key(last ? "k" : "j");
    if (!waitFor([&] { return !openSubject().empty() && openSubject() != before; }, 5s))
      return std::string(last ? "k" : "j") + " opened nothing (open before: \"" + before + "\", now: \"" +
             openSubject() + "\", selected: " + std::to_string(model().selectedIDs().size()) + " + " +
             model().selectedThreadID().value_or("none") + ")";
    const std::string opened = openSubject();
    key("Return");
    if (!waitFor([&] { return openSubject() == opened && inList(); }, 2s)) return "Return left the list";
    return "";
  }
};

struct Step {
  const char* name;
  std::function<void()> open;
  std::function<bool()> isOpen;
  std::function<void()> close = nullptr;  // Escape when none
};

// A letter from a mailing list one can leave.
std::string newsletter() {
  return "From: Weekly Letters <news@letters.example>\r\nTo: Alice <alice@example.com>\r\n"
         "Subject: This week's letter\r\nDate: Sun, 13 Dec 2026 07:00:00 +0000\r\n"
         "Message-ID: <journey-letter@letters.example>\r\nList-Id: <weekly.letters.example>\r\n"
         "List-Unsubscribe: <mailto:leave@letters.example>\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n\r\nThis week in letters.\r\n";
}

TEST_F(EveryDialogJourney, MainWindow) {
  start({messageWithFile(1, "The notes", "notes.txt", "text/plain", "Twelve chairs."),
         message(2, "Ben Ode <ben@example.com>", "Lunch on Friday"), newsletter()});
  auto inside = [](QQuickItem* at, const char* name) {
    return findVisible(at, [name](QQuickItem* part) { return part->objectName() == QLatin1String(name); });
  };
  // A folder of her own, for the folder menu and sheets, made by the
  // folders' plus and its sheet.
  click(inside(item(QStringLiteral("foldersHeading")), "headingPlus"));
  click(item(QStringLiteral("folderSheetName"), 10s));
  type("Projects");
  click(item(QStringLiteral("folderSheetConfirm")));
  ASSERT_TRUE(startingWith("folder-", 30s)) << "no folder row";

  auto showing = [](const char* name) { return [name] { return shown(QString::fromLatin1(name)) != nullptr; }; };
  auto clicking = [this](const char* name) { return [this, name] { click(item(QString::fromLatin1(name))); }; };
  auto notes = [this] {
    click(tableRow("The notes"));
    waitFor([&] { return openSubject() == "The notes"; });
  };
  // The item of the folder menu whose title starts with `title`, chosen.
  auto fromFolderMenu = [&, this](const char* title) {
    return [&, this, title] {
      rightClick(startingWith("folder-"));
      waitFor(showing("folderMenu"));
      click(menuItem(QString::fromLatin1(title)));
    };
  };
  auto aWindow = [](const char* title) { return [title] { return windowTitled(QString::fromUtf8(title)) != nullptr; }; };
  std::vector<Step> steps = {
      // The list.
      {"command palette", [this] { key("ctrl+k"); }, showing("commandPalette")},
      {"filter menu", clicking("filterButton"), showing("filterMenu")},
      {"list actions menu", clicking("moreButton"), showing("listActionsMenu")},
      {"row context menu", [this] { rightClick(tableRow("The notes")); }, showing("rowContextMenu")},
      // The sidebar.
      {"account picker menu", clicking("accountPicker"), showing("accountPickerMenu")},
      {"mailbox menu", [this] { rightClick(item(QStringLiteral("mailbox-inbox"))); }, popupOpen},
      {"folder menu", [this] { rightClick(startingWith("folder-")); }, showing("folderMenu")},
      {"account menu", [this] { rightClick(startingWith("account-")); }, popupOpen},
      {"footer menu", [this] { rightClick(item(QStringLiteral("footerTitle"))); }, popupOpen},
      {"folder sheet", fromFolderMenu("Rename"), showing("folderSheetView")},
      {"delete folder dialog", fromFolderMenu("Delete"), showing("deleteFolderDialog")},
      // The reader.
      {"move menu", [&, this] { notes(); click(item(QStringLiteral("folderMenuButton"))); }, popupOpen},
      {"snooze menu", [&, this] { notes(); click(item(QStringLiteral("snoozeMenuButton"))); }, popupOpen},
      {"reader's more menu", [&, this] { notes(); click(item(QStringLiteral("moreMenuButton"))); }, popupOpen},
      {"attachment menu", [&, this] { notes(); rightClick(item(QStringLiteral("attachmentTile"), 30s)); }, popupOpen},
      {"attachment preview window", [&, this] { notes(); click(item(QStringLiteral("attachmentTile"), 30s)); },
       showing("attachmentPreviewWindow")},
      {"unsubscribe confirmation",
       [this] {
         click(tableRow("This week's letter"));
         click(item(QStringLiteral("unsubscribeButton"), 20s));
       },
       showing("messageUnsubscribeDialog")},
      // The multiple selection's move menu.
      {"bulk move menu",
       [this] {
         click(tableRow("The notes"));
         click(tableRow("Lunch on Friday"), std::nullopt, "ctrl");
         click(item(QStringLiteral("bulkMoveTo"), 10s));
       },
       popupOpen},
      // The subscriptions' confirmation.
      {"unsubscribe dialog",
       [this] {
         click(item(QStringLiteral("subscriptionsRow")));
         click(item(QStringLiteral("subscriptionUnsubscribe"), 20s));
       },
       showing("unsubscribeDialog")},
      // The assistant's history.
      {"assistant history",
       [this] {
         click(item(QStringLiteral("assistantRow")));
         click(item(QStringLiteral("historyButton"), 10s));
       },
       showing("historyPopover")},
      // Another window: the add-account sheet.
      {"add-account sheet",
       [&, this] { click(inside(item(QStringLiteral("accountsHeading")), "headingPlus")); },
       aWindow("Add Account")},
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

  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.open();
    ASSERT_TRUE(waitFor(step.isOpen, 10s)) << step.name << " did not open";
    if (step.close)
      step.close();
    else
      key("Escape");
    ASSERT_TRUE(waitFor([&] { return !step.isOpen(); }, 5s)) << step.name << " stayed open";
    // The assistant and the subscriptions have the list's place: the inbox
    // brings it back.
    if (!item(QStringLiteral("threadTable"), 0s)) click(item(QStringLiteral("mailbox-inbox")));
    const std::string fault = listAnswers();
    EXPECT_EQ(fault, "") << "after the " << step.name;
  }
}

TEST_F(EveryDialogJourney, SettingsWindow) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "The notes"),
         message(2, "Ben Ode <ben@example.com>", "Lunch on Friday")});
  click(tableRow("The notes"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "The notes" && inList(); }));
  key("ctrl+comma");
  QQuickWindow* settings = nullptr;
  ASSERT_TRUE(waitFor([&] { return (settings = windowTitled(QStringLiteral("Settings"))) && settings->isActive(); }))
      << "Ctrl+, did not open the settings window with the keyboard in it";

  // Each pane, chosen by its tab.
  for (const QVariant& tab : SettingsTabs::tabs()) {
    const QString title = tab.toMap().value(QStringLiteral("title")).toString();
    SCOPED_TRACE(title.toStdString());
    QQuickItem* button = itemIn(settings, [&](QQuickItem* candidate) {
      return candidate->objectName() == QStringLiteral("settingsTab-") + title;
    });
    ASSERT_TRUE(button);
    click(button);
    EXPECT_TRUE(waitFor([&] { return button->property("isSelected").toBool(); })) << "the tab did not choose its pane";
  }

  // What the panes open over themselves.
  auto choose = [&](const char* name) {
    click(itemIn(settings, [&](QQuickItem* candidate) {
      return candidate->objectName() == QStringLiteral("settingsTab-") +
                                            SettingsTabs::tabs()
                                                .at(SettingsTabs::indexOf(QString::fromLatin1(name)))
                                                .toMap()
                                                .value(QStringLiteral("title"))
                                                .toString();
    }));
  };
  auto named = [&](const char* name) {
    return itemIn(settings, [name](QQuickItem* candidate) { return candidate->objectName() == QLatin1String(name); });
  };
  const Step steps[] = {
      {"rule editor",
       [&] {
         choose("rules");
         click(named("addRuleButton"));
       },
       [] { return shown(QStringLiteral("ruleEditor")) != nullptr; }},
      {"a picker of the General pane",
       [&] {
         choose("general");
         click(itemIn(settings, [](QQuickItem* candidate) { return candidate->inherits("QQuickComboBox"); }));
       },
       popupOpen},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.open();
    ASSERT_TRUE(waitFor(step.isOpen, 10s)) << step.name << " did not open";
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !step.isOpen(); }, 5s)) << step.name << " stayed open";
    EXPECT_TRUE(windowTitled(QStringLiteral("Settings"))) << "the Escape that closed the " << step.name
                                                         << " closed the settings window";
  }

  // Escape closes the window; the keyboard is back in the list it came from.
  key("Escape");
  ASSERT_TRUE(waitFor([&] { return !windowTitled(QStringLiteral("Settings")); })) << "Escape left the settings open";
  EXPECT_TRUE(waitFor([&] { return window()->isActive() && inList(); })) << "the list did not get the keyboard back";
  EXPECT_EQ(listAnswers(), "");
}

TEST_F(EveryDialogJourney, NewMessage) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "The notes"),
         message(2, "Ben Ode <ben@example.com>", "Lunch on Friday")});
  click(tableRow("The notes"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "The notes"; }));

  auto showing = [](const char* name) { return [name] { return shown(QString::fromLatin1(name)) != nullptr; }; };
  auto clicking = [this](const char* name) { return [this, name] { click(item(QString::fromLatin1(name))); }; };
  auto chooser = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; };
  const Step steps[] = {
      {"later menu",
       [&, this] {
         key("c");
         waitFor([&] { return composer() != nullptr; });
         click(item(QStringLiteral("laterMenu"), 10s));
       },
       showing("laterMenuItems")},
      {"send-time panel",
       [&, this] {
         click(item(QStringLiteral("laterMenu")));
         waitFor(showing("laterMenuItems"));
         click(item(QStringLiteral("chooseSendTime")));
       },
       showing("schedulePopup")},
      {"snippet menu", clicking("snippetMenu"), showing("snippetMenuItems")},
      {"follow-up menu", clicking("followUpMenu"), showing("followUpMenuItems")},
      {"link dialog", clicking("linkButton"), showing("linkDialogField")},
      {"file chooser", clicking("attachButton"), chooser},
      {"discard dialog",
       [&, this] {
         if (ComposerView* open = composer()) open->setBody(QStringLiteral("Something worth keeping"));
         click(item(QStringLiteral("discardButton")));
       },
       showing("discardDialog")},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.open();
    ASSERT_TRUE(waitFor(step.isOpen, 10s)) << step.name << " did not open";
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !step.isOpen(); }, 5s)) << step.name << " stayed open";
    ASSERT_TRUE(composer()) << "the Escape that closed the " << step.name << " threw the message away";
  }
  // The message kept, thrown away as a person would: Discard, then confirmed.
  click(item(QStringLiteral("discardButton")));
  ASSERT_TRUE(waitFor(showing("discardDialog")));
  click(item(QStringLiteral("discardConfirm")));
  ASSERT_TRUE(waitFor([&] { return composer() == nullptr; }));
  EXPECT_EQ(listAnswers(), "") << "after the composer";
}

}  // namespace
}  // namespace quillmere::testing
