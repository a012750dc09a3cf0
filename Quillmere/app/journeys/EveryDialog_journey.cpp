// Every dialog, sheet, picker, menu and window of the views opened once by
// the means a person uses, on the machine scripts/setup.sh sets up: most
// are made only when first opened, so a QML module missing at run time (or
// any other fault of theirs) shows here as a warning or a crash, not in a
// person's hands.
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "models/settings/SettingsPane.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class EveryDialogJourney : public Journey {
 protected:
  // The object of that name in any window of the application, once it is
  // open (a popup) or shown (anything else).
  static QObject* shown(const QString& name) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (!window->isVisible()) continue;
      QList<QObject*> found = window->findChildren<QObject*>(name);
      if (window->objectName() == name) found.prepend(window);
      for (QObject* object : found) {
        const QVariant opened = object->property("opened");
        if (opened.isValid() ? opened.toBool() : object->property("visible").toBool()) return object;
      }
    }
    return nullptr;
  }
  // The window of that title, shown.
  static QWindow* windowTitled(const QString& title) {
    for (QWindow* window : QGuiApplication::topLevelWindows())
      if (window->isVisible() && window->title() == title) return window;
    return nullptr;
  }
  QQuickItem* folderRow() const {
    return item(QStringLiteral("sidebarList"), [](QQuickItem*) { return true; })
               ? findVisible(window()->contentItem(),
                             [](QQuickItem* row) { return row->objectName().startsWith(QLatin1String("folder-")); })
               : nullptr;
  }
};

TEST_F(EveryDialogJourney, EachOpensOnceAndCloses) {
  start({messageWithFile(1, "The notes", "notes.txt", "text/plain", "Twelve chairs.")});
  struct Step {
    const char* name;
    std::function<void()> open;
    std::function<bool()> isOpen;
    const char* closeKeys;  // the keys that close it
  };
  auto showing = [](const char* name) { return [name] { return shown(QString::fromLatin1(name)) != nullptr; }; };
  auto clicking = [this](const char* name) { return [this, name] { click(item(QString::fromLatin1(name))); }; };
  auto composer = [this] { return ComposerHost::of(&model())->composer(); };
  const Step steps[] = {
      // The list.
      {"command palette", [this] { key("ctrl+k"); }, showing("commandPalette"), "Escape"},
      {"filter menu", clicking("filterButton"), showing("filterMenu"), "Escape"},
      {"list actions menu", clicking("moreButton"), showing("listActionsMenu"), "Escape"},
      {"row context menu", [this] { rightClick(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38)); },
       showing("rowContextMenu"), "Escape"},
      {"folder menu", [this] { rightClick(folderRow()); }, showing("folderMenu"), "Escape"},
      // The reader: the attachment's preview window.
      {"attachment preview",
       [this] {
         click(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38));
         click(item(QStringLiteral("attachmentTile"), 30s));
       },
       showing("attachmentPreviewWindow"), nullptr},
      // A new message: its menus, pickers and dialogs.
      {"later menu",
       [&, this] {
         // Closed as its window's close button would; the keyboard goes back to the main window.
         if (auto* preview = qobject_cast<QWindow*>(shown(QStringLiteral("attachmentPreviewWindow")))) preview->close();
         window()->requestActivate();
         waitFor([&] { return window()->isActive(); });
         key("c");
         waitFor([&] { return composer() != nullptr; });
         click(item(QStringLiteral("laterMenu")));
       },
       showing("laterMenuItems"), "Escape"},
      {"send-time panel",
       [this] {
         click(item(QStringLiteral("laterMenu")));
         QObject* menu = nullptr;
         waitFor([&] { return (menu = shown(QStringLiteral("laterMenuItems"))) != nullptr; });
         auto* choose = menu ? menu->findChild<QQuickItem*>(QStringLiteral("chooseSendTime")) : nullptr;
         click(choose);
       },
       showing("schedulePopup"), "Escape"},
      {"snippet menu", clicking("snippetMenu"), showing("snippetMenuItems"), "Escape"},
      {"follow-up menu", clicking("followUpMenu"), showing("followUpMenuItems"), "Escape"},
      {"link dialog", clicking("linkButton"), showing("linkDialogField"), "Escape"},
      {"file chooser", clicking("attachButton"),
       [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, "Escape"},
      {"discard dialog",
       [&, this] {
         composer()->setBody(QStringLiteral("Something worth keeping"));
         click(item(QStringLiteral("discardButton")));
       },
       showing("discardDialog"), "Escape"},
      // The other windows.
      {"add-account sheet", [this] { model().startAddingAccount(); },
       [] { return windowTitled(QStringLiteral("Add Account")) != nullptr; }, nullptr},
      {"settings window", [this] { app().showSettings(); }, showing("settingsWindow"), nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.open();
    EXPECT_TRUE(waitFor(step.isOpen, 10s)) << step.name << " did not open";
    if (step.closeKeys) {
      key(step.closeKeys);
      EXPECT_TRUE(waitFor([&] { return !step.isOpen(); }, 5s)) << step.name << " stayed open";
    }
  }
  if (QWindow* sheet = windowTitled(QStringLiteral("Add Account"))) sheet->close();

  // Each pane of the settings window, chosen by its tab.
  QQuickWindow* settings = app().settingsWindow();
  ASSERT_TRUE(settings);
  for (const QVariant& tab : SettingsTabs::tabs()) {
    const QString title = tab.toMap().value(QStringLiteral("title")).toString();
    SCOPED_TRACE(title.toStdString());
    QQuickItem* button = findVisible(settings->contentItem(), [&](QQuickItem* candidate) {
      return candidate->objectName() == QStringLiteral("settingsTab-") + title;
    });
    ASSERT_TRUE(button);
    click(button);
    EXPECT_TRUE(waitFor([&] { return settings->property("currentIndex").toInt() == SettingsTabs::indexOf(title); }))
        << "the tab did not open its pane";
  }
  // The rules pane's sheet.
  settings->setProperty("currentIndex", SettingsTabs::indexOf(QStringLiteral("rules")));
  QQuickItem* addRule = nullptr;
  waitFor([&] {
    addRule = findVisible(settings->contentItem(),
                          [](QQuickItem* candidate) { return candidate->objectName() == QLatin1String("addRuleButton"); });
    return addRule != nullptr;
  });
  click(addRule);
  EXPECT_TRUE(waitFor([&] { return shown(QStringLiteral("ruleEditor")) != nullptr; })) << "no rule editor";
}

}  // namespace
}  // namespace quillmere::testing
