// The conversation table with the sidebar beside it: sections, pins,
// bundles, density; and the list pane: search, swipes, menus and its empty
// states.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/list/ThreadTableModel.h"
#include "platform/Settings.h"

namespace quillmere::tour {

namespace {

ThreadTableModel* threadTable(QuillmereApp& app) {
  return app.mainWindow()->findChild<ThreadTableModel*>();
}

// A conversation of the list by its position.
std::optional<ThreadSummary> listed(AppModel& model, size_t index) {
  if (index >= model.threads().size()) return std::nullopt;
  return model.threads()[index];
}

void pinAndSelect(AppModel& model) {
  if (auto pinned = listed(model, 3)) model.togglePin(*pinned);
  awaitSnapshot(model);
  if (auto selected = listed(model, 2)) model.setSelectedThreadID(selected->id());
}

void updatesWithBundleOpen(AppModel& model) {
  model.setInboxSplit(InboxSplit::updates);
  awaitSnapshot(model);
}

// The first bundle row of the table, if any.
std::optional<int> firstBundleRow(QuillmereApp& app) {
  if (auto* table = threadTable(app))
    for (size_t row = 0; row < table->rows().size(); ++row)
      if (bundleIn(table->rows()[row])) return static_cast<int>(row);
  return std::nullopt;
}

// Scrolls the list so `row` shows in its middle: the demo's bundles are
// further down than a window's height.
void showRow(QuillmereApp& app, int row) {
  constexpr int kCenter = 1;  // ListView.Center
  if (auto* list = app.mainWindow()->findChild<QQuickItem*>(QStringLiteral("threadTable")))
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, kCenter));
}

// The list scrolled to its first bundle, closed.
QQuickWindow* bundleInView(QuillmereApp& app) {
  settle(20);
  if (auto row = firstBundleRow(app)) showRow(app, *row);
  settle(20);
  return app.mainWindow();
}

QQuickWindow* openFirstBundle(QuillmereApp& app) {
  settle(20);
  if (auto row = firstBundleRow(app)) {
    showRow(app, *row);
    settle(5);
    threadTable(app)->clickRow(*row);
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

QQuickItem* listItem(QuillmereApp& app, const char* name) {
  return app.mainWindow()->findChild<QQuickItem*>(QString::fromLatin1(name));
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
      if (threadOf(table->rows()[i]) && threads++ == 1) row = static_cast<int>(i);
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
    if (auto* thread = threadOf(table->rows()[i]); thread && thread->accountID == accountID) row = static_cast<int>(i);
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

}  // namespace

Screens listScreens() {
  Screens screens;
  // The conversation table, with the sidebar beside it.
  screens.push_back({"list-sections", true, kList, {}, listWindow});
  screens.push_back({"list-pinned-selected", true, kList, pinAndSelect, listWindow});
  screens.push_back({"list-floating-header", true, kList, {}, scrolledList});
  screens.push_back({"list-bundles", true, kList, updatesWithBundleOpen, bundleInView});
  screens.push_back({"list-bundle-open", true, kList, updatesWithBundleOpen, openFirstBundle});
  screens.push_back({"list-two-accounts", true, kList, [](AppModel& model) {
                       keepAccounts(model, 2);
                       awaitSnapshot(model);
                     }, listWindow});
  screens.push_back({"list-compact", true, kList, [](AppModel& model) {
                       Settings::standard().set("listDensity", "compact");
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

  // A bundle row in the whole window.
  screens.push_back({"main-bundles", true, 0, updatesWithBundleOpen, bundleInView});
  return screens;
}

}  // namespace quillmere::tour
