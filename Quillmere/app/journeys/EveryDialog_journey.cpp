// The dialogs, pickers and menus of the list and of a new message opened
// once by the means a person uses, on the machine scripts/setup.sh sets up:
// most are made only when first opened, so a QML module missing at run time
// (or any other fault of theirs) shows here as a warning or a crash, not in
// a person's hands. Each closes with Escape, and leaves the list's keys
// working or the message open.
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class EveryDialogJourney : public Journey {
 protected:
  // The object of that name in any shown window while it is open (a popup)
  // or visible (anything else). Popups are not items: they are found as the
  // object children of the items that declare them.
  static QObject* shown(const QString& name) {
    std::function<QObject*(QQuickItem*)> search = [&](QQuickItem* at) -> QObject* {
      if (!at->isVisible()) return nullptr;
      if (at->objectName() == name) return at;
      for (QObject* child : at->children()) {
        if (child->objectName() != name || child->isWidgetType() || qobject_cast<QQuickItem*>(child)) continue;
        const QVariant opened = child->property("opened");
        if (opened.isValid() ? opened.toBool() : child->property("visible").toBool()) return child;
      }
      for (QQuickItem* item : at->childItems())
        if (QObject* found = search(item)) return found;
      return nullptr;
    };
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (!window->isVisible()) continue;
      if (window->objectName() == name) return window;
      if (auto* quick = qobject_cast<QQuickWindow*>(window))
        if (QObject* found = search(quick->contentItem())) return found;
    }
    return nullptr;
  }
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  // j or k opens the other conversation: the list has the keyboard.
  bool listKeysWork() {
    const std::string before = openSubject();
    const bool first = !tableRows().empty() && tableRows().front().find(before) != std::string::npos;
    key(first ? "j" : "k");
    return waitFor([&] { return !openSubject().empty() && openSubject() != before; }, 5s);
  }
};

TEST_F(EveryDialogJourney, EachOpensOnceAndCloses) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "The notes"),
         message(2, "Ben Ode <ben@example.com>", "Lunch on Friday")});
  click(tableRow("The notes"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "The notes"; }));

  struct Step {
    const char* name;
    std::function<void()> open;
    std::function<bool()> isOpen;
    bool listAfter;  // the list has the keyboard once it closes; else the message stays open
  };
  auto showing = [](const char* name) { return [name] { return shown(QString::fromLatin1(name)) != nullptr; }; };
  auto clicking = [this](const char* name) { return [this, name] { click(item(QString::fromLatin1(name))); }; };
  auto chooser = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; };
  const Step steps[] = {
      // The list.
      {"command palette", [this] { key("ctrl+k"); }, showing("commandPalette"), true},
      {"filter menu", clicking("filterButton"), showing("filterMenu"), true},
      {"list actions menu", clicking("moreButton"), showing("listActionsMenu"), true},
      {"row context menu", [this] { rightClick(tableRow("The notes")); }, showing("rowContextMenu"), true},
      // A new message: its menus, pickers and dialogs.
      {"later menu",
       [&, this] {
         key("c");
         waitFor([&] { return composer() != nullptr; });
         click(item(QStringLiteral("laterMenu"), 10s));
       },
       showing("laterMenuItems"), false},
      {"send-time panel",
       [&, this] {
         click(item(QStringLiteral("laterMenu")));
         waitFor(showing("laterMenuItems"));
         click(item(QStringLiteral("chooseSendTime")));
       },
       showing("schedulePopup"), false},
      {"snippet menu", clicking("snippetMenu"), showing("snippetMenuItems"), false},
      {"follow-up menu", clicking("followUpMenu"), showing("followUpMenuItems"), false},
      {"link dialog", clicking("linkButton"), showing("linkDialogField"), false},
      {"file chooser", clicking("attachButton"), chooser, false},
      {"discard dialog",
       [&, this] {
         if (ComposerView* open = composer()) open->setBody(QStringLiteral("Something worth keeping"));
         click(item(QStringLiteral("discardButton")));
       },
       showing("discardDialog"), false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.open();
    ASSERT_TRUE(waitFor(step.isOpen, 10s)) << step.name << " did not open";
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !step.isOpen(); }, 5s)) << step.name << " stayed open";
    if (step.listAfter)
      EXPECT_TRUE(listKeysWork()) << "the list's keys are dead after the " << step.name;
    else
      ASSERT_TRUE(composer()) << "the Escape that closed the " << step.name << " threw the message away";
  }
  // The message kept, thrown away as a person would: Discard, then confirmed.
  ASSERT_TRUE(composer());
  click(item(QStringLiteral("discardButton")));
  ASSERT_TRUE(waitFor(showing("discardDialog")));
  click(item(QStringLiteral("discardConfirm")));
  ASSERT_TRUE(waitFor([&] { return composer() == nullptr; }));
  key("Escape");
  EXPECT_TRUE(listKeysWork()) << "the list's keys are dead after the composer";
}

}  // namespace
}  // namespace quillmere::testing
