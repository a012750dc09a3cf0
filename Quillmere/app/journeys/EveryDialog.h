#pragma once
// The every-dialog journeys (EveryDialog*_journey.cpp): each dialog, sheet,
// window, picker and menu of the application opened once by the means a
// person uses, on the machine scripts/setup.sh sets up. Most are made only
// when first opened, so a QML module missing at run time (or any other
// fault of theirs) shows there as a warning or a crash, not in a person's
// hands. Each is checked inside the screen (a popup inside its window),
// closed (by Escape unless its step says otherwise), and then where the
// person goes on is checked: back in the main window, Escape gives the list
// the keyboard and j, k and Return work there.
//
// A step is one row of a table; the tables are the journeys. Main thread.

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {

// One surface: how a person opens it and how the journey tells it is open.
struct DialogStep {
  const char* name;
  std::function<void()> open;
  std::function<bool()> isOpen;
  // How the person closes it; Escape when none.
  std::function<void()> close = nullptr;
  // What it opens over (a submenu's menu, a picker's sheet), when that is
  // not a window: it stays when the step's surface closes, and the next
  // Escape closes it.
  std::function<bool()> over = nullptr;
};

class EveryDialogJourney : public Journey {
 protected:
  using Step = DialogStep;

  // start() over an inbox of three: "The notes" from Amanda with a file,
  // "Lunch on Friday" from Ben, and a letter from a list one can leave.
  void startWithMail(const Preparation& prepare = nullptr) {
    start({messageWithFile(1, "The notes", "notes.txt", "text/plain", "Twelve chairs."),
           message(2, "Ben Ode <ben@example.com>", "Lunch on Friday"),
           "From: Weekly Letters <news@letters.example>\r\nTo: Alice <alice@example.com>\r\n"
           "Subject: This week's letter\r\nDate: Sun, 13 Dec 2026 07:00:00 +0000\r\n"
           "Message-ID: <journey-letter@letters.example>\r\nList-Id: <weekly.letters.example>\r\n"
           "List-Unsubscribe: <mailto:leave@letters.example>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nThis week in letters.\r\n"},
          prepare);
  }

  // Opens, checks and closes each step's surface in turn; `after` then
  // names what is wrong where the person goes on (empty: nothing).
  void openEach(const std::vector<Step>& steps, const std::function<std::string()>& after) {
    using namespace std::chrono_literals;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      ASSERT_NO_FATAL_FAILURE(step.open());
      ASSERT_TRUE(waitFor(step.isOpen, 10s)) << step.name << " did not open";
      EXPECT_EQ(outsideTheScreen(), "") << "with the " << step.name << " open";
      if (step.close)
        ASSERT_NO_FATAL_FAILURE(step.close());
      else
        key("Escape");
      ASSERT_TRUE(waitFor([&] { return !step.isOpen(); }, 5s)) << step.name << " stayed open";
      // A key pressed while a popup fades out goes to it: the person sees
      // it go before the next.
      waitFor([] { return !popupClosing(); }, 2s);
      if (step.over) {
        ASSERT_TRUE(step.over()) << "closing the " << step.name << " closed what it was opened over";
        key("Escape");
        ASSERT_TRUE(waitFor([&] { return !step.over(); }, 5s)) << "Escape left what held the " << step.name << " open";
        waitFor([] { return !popupClosing(); }, 2s);
      }
      EXPECT_EQ(after(), "") << "after the " << step.name;
    }
  }

  // ---- Opening ----
  // A click on the main window's item of that name.
  std::function<void()> clicking(const char* name) {
    return [this, name] { click(item(QString::fromLatin1(name))); };
  }
  // The `index`th submenu of the menu that `openMenu` opens, opened by a
  // click on its item, the pointer then on its first item as a person's
  // goes to choose. (Left on the submenu's item, the pointer opens the
  // submenu again right after Escape closed it: Qt's menus do.)
  std::function<void()> openingSubmenu(std::function<void()> openMenu, int index = 0) {
    return [this, openMenu = std::move(openMenu), index] {
      openMenu();
      waitFor([] { return menusOpen() == 1; });
      QQuickItem* opener = submenuItem(index);
      click(opener);
      QObject* submenu = opener ? opener->property("subMenu").value<QObject*>() : nullptr;
      QQuickItem* first = nullptr;
      if (submenu && waitFor([&] { return submenu->property("opened").toBool(); }))
        QMetaObject::invokeMethod(submenu, "itemAt", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
      if (first) hover(first);
      // The menu opens a submenu its item was hovered a moment (Qt's 225 ms)
      // earlier: on the way across, the pointer set that off again.
      waitFor([] { return false; }, std::chrono::milliseconds(400));
    };
  }
  static bool submenuOpen() { return menusOpen() >= 2; }
  static bool menuOpen() { return menusOpen() >= 1; }

  // ---- Finding, in every window ----
  // The object of that name in any shown window while it is open (a popup)
  // or visible (anything else).
  static QObject* shown(const QString& name) {
    return find([&](QObject* object) { return object->objectName() == name && isOpen(object); });
  }
  static std::function<bool()> showing(const char* name) {
    return [name] { return shown(QString::fromLatin1(name)) != nullptr; };
  }
  // Whether a popup is still closing: its exit transition runs.
  static bool popupClosing() {
    return find([](QObject* object) {
             return object->inherits("QQuickPopup") && !object->inherits("QQuickToolTip") && !isOpen(object);
           }) != nullptr;
  }
  // Any menu, popover or dialog open in any window (tooltips aside).
  static bool popupOpen() { return !openPopups().empty(); }
  // The menus open in any window: two while a submenu is.
  static int menusOpen() {
    int count = 0;
    for (QObject* popup : openPopups()) count += popup->inherits("QQuickMenu");
    return count;
  }
  // Whether the list of the picker of that name (a combo box, or a row
  // holding one) is open, in `in` or else in any window.
  static bool pickerOpen(const char* name, QWindow* in = nullptr) {
    auto named = [name](QQuickItem* item) { return item->objectName() == QLatin1String(name); };
    auto* window = qobject_cast<QQuickWindow*>(in);
    QQuickItem* picker = window ? findVisible(window->contentItem(), named)
                                : qobject_cast<QQuickItem*>(shown(QString::fromLatin1(name)));
    if (picker && !picker->inherits("QQuickComboBox"))
      picker = findVisible(picker, [](QQuickItem* item) { return item->inherits("QQuickComboBox"); });
    QObject* list = picker ? picker->property("popup").value<QObject*>() : nullptr;
    return list && list->property("opened").toBool();
  }
  // The shown window of that title, of any kind.
  static QWindow* windowTitled(const QString& title) {
    for (QWindow* window : QGuiApplication::topLevelWindows())
      if (window->isVisible() && window->title() == title) return window;
    return nullptr;
  }
  static std::function<bool()> aWindow(const char* title) {
    return [title] { return windowTitled(QString::fromUtf8(title)) != nullptr; };
  }
  // The visible item in `window` for which `matches` holds, waiting for it.
  static QQuickItem* itemIn(QWindow* window, const std::function<bool(QQuickItem*)>& matches) {
    QQuickItem* found = nullptr;
    waitFor(
        [&] {
          auto* quick = qobject_cast<QQuickWindow*>(window);
          return quick && (found = findVisible(quick->contentItem(), matches)) != nullptr;
        },
        std::chrono::seconds(5));
    return found;
  }
  static QQuickItem* namedIn(QWindow* window, const char* name) {
    return itemIn(window, [name](QQuickItem* item) { return item->objectName() == QLatin1String(name); });
  }
  // The visible item of the main window for which `matches` holds, waiting
  // for it.
  QQuickItem* any(const std::function<bool(QQuickItem*)>& matches,
                  std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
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
  // The `index`th item of the open menus that opens a submenu.
  QQuickItem* submenuItem(int index = 0) const {
    QQuickItem* found = nullptr;
    waitFor(
        [&] {
          int seen = 0;
          found = findVisible(window()->contentItem(), [&](QQuickItem* entry) {
            return entry->inherits("QQuickMenuItem") && entry->property("subMenu").value<QObject*>() != nullptr &&
                   seen++ == index;
          });
          return found != nullptr;
        },
        std::chrono::seconds(5));
    return found;
  }
  QQuickItem* menuBarItem(const QString& title) const {
    return any([&](QQuickItem* entry) {
      return entry->inherits("QQuickMenuBarItem") && entry->property("text").toString() == title;
    });
  }
  QQuickItem* startingWith(const char* prefix, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    return any([prefix](QQuickItem* entry) { return entry->objectName().startsWith(QLatin1String(prefix)); }, limit);
  }
  // `target` once it has stopped moving (a row laying out what just
  // appeared in it), for a click to land on it.
  static QQuickItem* settled(QQuickItem* target) {
    if (!target) return nullptr;
    QPointF at = target->mapToScene(QPointF());
    waitFor(
        [&] {
          waitFor([] { return false; }, std::chrono::milliseconds(100));
          const QPointF now = target->mapToScene(QPointF());
          return std::exchange(at, now) == now;
        },
        std::chrono::seconds(3));
    return target;
  }
  // The item named `name` inside `at`.
  static QQuickItem* inside(QQuickItem* at, const char* name) {
    return findVisible(at, [name](QQuickItem* part) { return part->objectName() == QLatin1String(name); });
  }

  // Turns the wheel over the view that scrolls `target` until it shows the
  // whole of it, as a person scrolls to a control below the fold.
  void reveal(QQuickItem* target) {
    if (!target) return;
    // The view that scrolls: a flickable whose content is taller than it.
    QQuickItem* view = target->parentItem();
    while (view && !(view->inherits("QQuickFlickable") &&
                     view->property("contentHeight").toReal() > view->height() + 1))
      view = view->parentItem();
    if (!view) return;
    for (int turn = 0; turn < 40; ++turn) {
      const QRectF shown = view->mapRectToScene(view->boundingRect())
                               .intersected(QRectF(QPointF(0, 0), view->window()->size()));
      const QRectF at = target->mapRectToScene(target->boundingRect());
      // The wheel's scroll glides on: the click waits for it to stop.
      if (shown.contains(at)) {
        settled(target);
        return;
      }
      // Over the margin left of the form: a field under the pointer (a text
      // area that scrolls itself) would take the wheel.
      wheel(view, at.top() < shown.top() ? -1 : 1, QPointF(8, view->height() / 2));
      waitFor([] { return false; }, std::chrono::milliseconds(50));
    }
  }

  // ---- The application ----
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  // Whether the keyboard is in the conversation table (on it, or on its
  // current row).
  bool inList() const {
    for (QQuickItem* at = focusedItem(); at; at = at->parentItem())
      if (at->objectName() == QLatin1String("threadTable")) return true;
    return false;
  }

  // Back in the main window, Escape gives the list the keyboard and its
  // keys answer: j or k opens the other conversation, Return keeps it open
  // with the keyboard in the list. Empty when all of that holds, else what
  // did not.
  std::string listAnswers() {
    using namespace std::chrono_literals;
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

  // listAnswers() for a step that may have left the list's place to the
  // assistant or the subscriptions: the inbox brings the list back first.
  std::string backInTheList() {
    if (!item(QStringLiteral("threadTable"), std::chrono::seconds(0))) click(item(QStringLiteral("mailbox-inbox")));
    return listAnswers();
  }

  // The first shown window outside its screen's free area, or popup outside
  // its window, with where it is; empty when everything is inside.
  static std::string outsideTheScreen() {
    auto place = [](const QRectF& at) {
      return "at " + std::to_string(int(at.x())) + "," + std::to_string(int(at.y())) + " " +
             std::to_string(int(at.width())) + "x" + std::to_string(int(at.height()));
    };
    for (QWindow* shownWindow : QGuiApplication::topLevelWindows()) {
      if (!shownWindow->isVisible() || !shownWindow->screen()) continue;
      const QRect room = shownWindow->screen()->availableGeometry();
      if (!room.contains(shownWindow->frameGeometry()))
        return "the window \"" + shownWindow->title().toStdString() + "\" " + place(shownWindow->frameGeometry()) +
               " on a screen " + place(room);
    }
    for (QObject* popup : openPopups()) {
      auto* content = popup->property("contentItem").value<QQuickItem*>();
      QQuickItem* frame = content ? content->parentItem() : nullptr;
      if (!frame || !frame->window()) continue;
      const QRectF at = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
      const QRectF room(QPointF(0, 0), frame->window()->size());
      if (!room.adjusted(-1, -1, 1, 1).contains(at))
        return std::string(popup->metaObject()->className()) + " \"" + popup->objectName().toStdString() + "\" " +
               place(at) + " in a window " + place(room);
    }
    return "";
  }

 private:
  // The popups open in any window, tooltips aside.
  static std::vector<QObject*> openPopups() {
    std::vector<QObject*> popups;
    visit([&](QObject* object) {
      if (object->inherits("QQuickPopup") && !object->inherits("QQuickToolTip") && isOpen(object))
        popups.push_back(object);
      return false;
    });
    return popups;
  }
  // Whether a visible object is open: a popup once it opened and until it
  // starts to close, anything else while visible.
  static bool isOpen(QObject* object) {
    const QVariant opened = object->property("opened");
    return !opened.isValid() || opened.toBool();
  }
  static QObject* find(const std::function<bool(QObject*)>& matches) {
    QObject* found = nullptr;
    visit([&](QObject* object) { return matches(object) && (found = object) != nullptr; });
    return found;
  }
  // Calls `stop` with each shown window, each visible item in them and each
  // visible object that is not an item (a popup, open or closing) until it
  // says true; false when it never did.
  static bool visit(const std::function<bool(QObject*)>& stop) {
    // Popups are the object children of the items that declare them, or of
    // the objects that hold them there (a submenu's menu, a list of entries).
    std::function<bool(QObject*)> popupsOf = [&](QObject* owner) {
      for (QObject* child : owner->children()) {
        if (child->isWidgetType() || qobject_cast<QQuickItem*>(child)) continue;
        const bool visible = child->property("visible").toBool();
        if (visible && stop(child)) return true;
        // A hidden popup's submenus are hidden too.
        if ((visible || !child->inherits("QQuickPopup")) && popupsOf(child)) return true;
      }
      return false;
    };
    // A popup shows over the window whether or not the item that declares
    // it does (a dialog made by a hidden loader).
    std::function<bool(QQuickItem*)> search = [&](QQuickItem* at) {
      if ((at->isVisible() && stop(at)) || popupsOf(at)) return true;
      for (QQuickItem* item : at->childItems())
        if (search(item)) return true;
      return false;
    };
    for (QWindow* shownWindow : QGuiApplication::topLevelWindows()) {
      if (!shownWindow->isVisible()) continue;
      if (stop(shownWindow)) return true;
      if (auto* quick = qobject_cast<QQuickWindow*>(shownWindow))
        if (search(quick->contentItem())) return true;
    }
    return false;
  }
};

}  // namespace quillmere::testing
