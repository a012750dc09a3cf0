// The main window's menus and the menu bar panel.
#include "app/tour/Tour.h"

#include <QQuickItem>
#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/palette/MenuBarContent.h"

namespace quillmere::tour {

namespace {

// The tray panel on a tab, once the model's first snapshot is in.
QQuickWindow* trayPanel(QuillmereApp& app, const char* tab) {
  for (int i = 0; i < 150 && app.model().isDemo() && app.model().latestUnread().empty(); ++i) settle();
  app.menuBarContent().selectTab(QString::fromLatin1(tab));
  app.showMenuBarWindow(QPoint(40, 40));
  return app.menuBarWindow();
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

}  // namespace

Screens menuScreens() {
  return {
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
  };
}

}  // namespace quillmere::tour
