// The windowed application without its event loop: launch order, the main
// window's frame, closing and raising it, and demo mode.
#include "app/QuillmereApp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlListReference>
#include <QQuickItem>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "models/app/AppModel.h"
#include "models/base/Quitting.h"
#include "models/palette/MenuBarContent.h"
#include "models/palette/MenuCommands.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::ScopedHome;
using testing::waitUntil;

AppModelOptions inFolder(const ScopedHome& home, bool demo = false) {
  AppModelOptions options;
  options.demo = demo;
  options.directory = home.home() / "data";
  return options;
}

TEST(AppDelegate, RunsTheLaunchStepsInOrderOnce) {
  std::vector<std::string> ran;
  LaunchSteps steps;
  steps.startUpdater = [&] { ran.push_back("updater"); };
  steps.applyAppearance = [&] { ran.push_back("appearance"); };
  steps.setUpNotifications = [&] { ran.push_back("notifications"); };
  steps.prewarmWebView = [&] { ran.push_back("web view"); };
  AppDelegate delegate(steps);
  delegate.didFinishLaunching();
  delegate.didFinishLaunching();
  EXPECT_EQ(ran, (std::vector<std::string>{"updater", "appearance", "notifications", "web view"}));
}

TEST(QuillmereApp, OpensTheMainWindowWithItsTitleAndSizes) {
  ScopedHome home;
  QuillmereApp app(inFolder(home), {});
  QQuickWindow* window = app.mainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->title(), QStringLiteral("Quillmere"));
  EXPECT_EQ(window->size(), QSize(1320, 820));
  EXPECT_EQ(window->minimumSize(), QSize(980, 640));
  // No account yet: onboarding.
  EXPECT_EQ(app.model().phase(), AppModel::Phase::onboarding);
}

// The menu bar's menus make their items when they first open: every menu
// opened shows its items, each titled, in order, and a second opening adds
// none.
TEST(QuillmereApp, MenuBarMenusShowTheirItemsWhenOpened) {
  ScopedHome home;
  QuillmereApp app(inFolder(home, /*demo=*/true), {});
  QQuickItem* bar = nullptr;
  for (QQuickItem* item : app.mainWindow()->findChildren<QQuickItem*>())
    if (item->inherits("QQuickMenuBar")) bar = item;
  ASSERT_NE(bar, nullptr);
  QQmlListReference menus(bar, "menus");
  ASSERT_EQ(menus.count(), 6);
  for (qsizetype index = 0; index < menus.count(); ++index) {
    QObject* menu = menus.at(index);
    ASSERT_NE(menu, nullptr);
    SCOPED_TRACE(menu->property("title").toString().toStdString());
    std::vector<int> counts;
    for (int opening = 0; opening < 2; ++opening) {
      QMetaObject::invokeMethod(menu, "open");
      ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
      counts.push_back(menu->property("count").toInt());
      QQuickItem* first = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
      ASSERT_NE(first, nullptr);
      EXPECT_FALSE(first->property("text").toString().isEmpty());
      QMetaObject::invokeMethod(menu, "close");
      ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
    }
    EXPECT_GE(counts[0], 2);
    EXPECT_EQ(counts[1], counts[0]) << "a second opening added items";
  }
}

// Right in an open menu opens the next menu, its first item marked as Down
// would mark it (no ring round a whole menu with nothing marked); with a
// conversation open that is Message's Reply.
TEST(QuillmereApp, RightOpensTheNextMenuWithItsFirstItemMarked) {
  ScopedHome home;
  QuillmereApp app(inFolder(home, /*demo=*/true), {});
  QQuickWindow* window = app.mainWindow();
  QQuickItem* bar = nullptr;
  for (QQuickItem* item : window->findChildren<QQuickItem*>())
    if (item->inherits("QQuickMenuBar")) bar = item;
  ASSERT_NE(bar, nullptr);
  QQmlListReference menus(bar, "menus");
  ASSERT_EQ(menus.count(), 6);
  QObject* view = menus.at(2);
  QObject* message = menus.at(3);
  ASSERT_EQ(message->property("title").toString(), "Message");
  window->requestActivate();
  ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
  ASSERT_TRUE(waitUntil([&] { return !app.model().threads().empty(); }));
  app.model().setSelectedThreadID(app.model().threads().front().id());

  QQuickItem* title = nullptr;
  QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, title), Q_ARG(int, 2));
  ASSERT_TRUE(title);
  QMetaObject::invokeMethod(title, "triggered");  // as a click on "View" opens it
  ASSERT_TRUE(waitUntil([&] { return view->property("opened").toBool(); }));
  for (int type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent right(static_cast<QEvent::Type>(type), Qt::Key_Right, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &right);
  }
  ASSERT_TRUE(waitUntil([&] { return message->property("opened").toBool(); })) << "Right did not open Message";
  EXPECT_FALSE(view->property("visible").toBool());
  EXPECT_TRUE(waitUntil([&] { return message->property("currentIndex").toInt() == 0; }))
      << "marked: " << message->property("currentIndex").toInt();
}

TEST(QuillmereApp, WarmsTheWebViewUpOnlyAfterTheFirstFrame) {
  for (bool showWindow : {true, false}) {
    SCOPED_TRACE(showWindow ? "window shown" : "no window");
    ScopedHome home;
    std::vector<std::string> ran;
    LaunchSteps steps;
    steps.applyAppearance = [&] { ran.push_back("appearance"); };
    steps.prewarmWebView = [&] { ran.push_back("web view"); };
    QuillmereApp app(inFolder(home, /*demo=*/true), steps, showWindow);
    EXPECT_EQ(ran, std::vector<std::string>{"appearance"});
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran.back(), "web view");
  }
}

// A new user's welcome and set-up pages open no message: the web engine is
// not started for them.
TEST(QuillmereApp, LeavesTheWebViewColdWhileThereIsNoMail) {
  ScopedHome home;
  bool warmed = false;
  LaunchSteps steps;
  steps.prewarmWebView = [&] { warmed = true; };
  QuillmereApp app(inFolder(home), steps);
  ASSERT_EQ(app.model().phase(), AppModel::Phase::onboarding);
  testing::processEventsFor(std::chrono::seconds(4));
  EXPECT_FALSE(warmed);
}

// The warm-up holds the main thread for a while, so keys typed meanwhile
// would wait: it waits for them to pause.
TEST(QuillmereApp, PutsTheWebViewWarmUpOffWhileKeysCome) {
  ScopedHome home;
  bool warmed = false;
  LaunchSteps steps;
  steps.prewarmWebView = [&] { warmed = true; };
  QuillmereApp app(inFolder(home, /*demo=*/true), steps, false);
  QObject typedInto;
  for (int i = 0; i < 10; ++i) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, QStringLiteral("j"));
    QCoreApplication::sendEvent(&typedInto, &key);
    testing::processEventsFor(std::chrono::milliseconds(300));
  }
  EXPECT_FALSE(warmed) << "warmed up while keys came";
  EXPECT_TRUE(waitUntil([&] { return warmed; }));
}

// Whether the app has started loading the views a person with mail opens
// soon (the conversation's and the composer's) on the engine's loader thread.
bool loadsViewsAhead(const QuillmereApp& app) {
  const auto components = app.findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly);
  return std::any_of(components.begin(), components.end(), [](const QQmlComponent* component) {
    return component->url().fileName() == QStringLiteral("ConversationView.qml");
  });
}

// Quit writes what must be kept (a composer's pending text listens for the
// model's aboutToQuit), then tells the owner to end the process, and from
// then on nothing the start still had in store runs: no web engine warm-up,
// no views loaded ahead.
TEST(QuillmereApp, QuitWritesFirstThenLeavesAndStartsNothingMore) {
  ScopedHome home;
  bool warmed = false;
  LaunchSteps steps;
  steps.prewarmWebView = [&] { warmed = true; };
  QuillmereApp app(inFolder(home, /*demo=*/true), steps);
  std::vector<std::string> heard;
  QObject::connect(&Quitting::shared(), &Quitting::aboutToQuit, [&] { heard.push_back("writes"); });
  QObject::connect(&app, &QuillmereApp::leaving, [&] { heard.push_back("leaving"); });
  Q_EMIT app.menuCommands().quitRequested();  // Ctrl+Q, as the window's shortcut sends it
  EXPECT_EQ(heard, (std::vector<std::string>{"writes", "leaving"}));
  Q_EMIT app.menuBarContent().quitRequested();  // a second quit (the tray's) while leaving
  EXPECT_EQ(heard.size(), 2u);
  testing::processEventsFor(std::chrono::seconds(3));
  EXPECT_FALSE(warmed) << "the web engine warmed up after Quit";
  EXPECT_FALSE(loadsViewsAhead(app)) << "views were loaded ahead after Quit";
}

// The views load ahead once the main window first shows with mail: at the
// start's first frame, after the first-run setup, and when a start hidden
// to the tray first shows the window.
TEST(QuillmereApp, LoadsTheViewsAheadOnceTheMainWindowShowsWithMail) {
  {
    SCOPED_TRACE("shown at the start");
    ScopedHome home;
    QuillmereApp app(inFolder(home, /*demo=*/true), {});
    EXPECT_TRUE(waitUntil([&] { return loadsViewsAhead(app); }));
  }
  {
    SCOPED_TRACE("after the first-run setup");
    ScopedHome home;
    QuillmereApp app(inFolder(home), {});
    ASSERT_EQ(app.model().phase(), AppModel::Phase::onboarding);
    testing::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(loadsViewsAhead(app)) << "loaded for the welcome page";
    app.model().startDemo();
    ASSERT_EQ(app.model().phase(), AppModel::Phase::main);
    EXPECT_TRUE(waitUntil([&] { return loadsViewsAhead(app); }));
  }
  {
    SCOPED_TRACE("a start hidden to the tray");
    ScopedHome home;
    QuillmereApp app(inFolder(home, /*demo=*/true), {}, /*showWindow=*/false);
    testing::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(loadsViewsAhead(app)) << "loaded with no window shown";
    app.showMainWindow();
    EXPECT_TRUE(waitUntil([&] { return loadsViewsAhead(app); }));
  }
}

TEST(QuillmereApp, ClosingTheMainWindowHidesItAndARaiseBringsItBack) {
  ScopedHome home;
  QuillmereApp app(inFolder(home), {});
  QQuickWindow* window = app.mainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
  window->close();
  ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(app.mainWindow(), window);  // hidden, not destroyed
  app.handleMessage("something else");
  EXPECT_FALSE(window->isVisible());
  app.handleMessage("raise");
  EXPECT_TRUE(window->isVisible());
}

TEST(QuillmereApp, DemoModeStartsOnSampleMail) {
  ScopedHome home;
  QuillmereApp app(inFolder(home, true), {}, false);
  EXPECT_TRUE(app.model().isDemo());
  EXPECT_EQ(app.model().phase(), AppModel::Phase::main);
  EXPECT_EQ(app.model().engine(), nullptr);
}

TEST(QuillmereApp, SettingsOpenInTheirOwnWindow) {
  ScopedHome home;
  QuillmereApp app(inFolder(home), {}, false);
  app.showSettings();
  ASSERT_NE(app.settingsWindow(), nullptr);
  EXPECT_TRUE(app.settingsWindow()->isVisible());
  EXPECT_NE(app.settingsWindow(), app.mainWindow());
}

// Items of the window whose type name starts with `type`, depth first.
void collect(QQuickItem* item, const char* type, std::vector<QQuickItem*>& found) {
  if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type)) && item->isVisible())
    found.push_back(item);
  for (QQuickItem* child : item->childItems()) collect(child, type, found);
}

TEST(QuillmereApp, TheTrayPanelShowsTheDemoInbox) {
  ScopedHome home;
  QuillmereApp app(inFolder(home, true), {}, false);
  ASSERT_TRUE(waitUntil([&] { return !app.model().latestUnread().empty(); }));
  app.showMenuBarWindow(QPoint(20, 20));
  QQuickWindow* panel = app.menuBarWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->width(), 360);

  auto* subtitle = panel->findChild<QObject*>("menuBarSubtitle");
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->property("text").toString(), app.menuBarContent().subtitleText());
  EXPECT_NE(subtitle->property("text").toString(), QStringLiteral("All caught up"));

  std::vector<QQuickItem*> rows;
  collect(panel->contentItem(), "MenuThreadRow", rows);
  EXPECT_EQ(rows.size(), 6u);

  // Archiving from a row leaves the panel's list and says so.
  const auto first = app.menuBarContent().rowsValue().front().toMap()["id"].toString();
  QMetaObject::invokeMethod(rows.front(), "archive");
  ASSERT_TRUE(app.model().toast());
  EXPECT_EQ(app.model().toast()->message, "Archived");
  ASSERT_TRUE(waitUntil([&] { return app.menuBarContent().rowsValue().front().toMap()["id"].toString() != first; }));

  // Opening a conversation brings the main window and closes the panel.
  rows.clear();
  collect(panel->contentItem(), "MenuThreadRow", rows);
  ASSERT_FALSE(rows.empty());
  QMetaObject::invokeMethod(rows.back(), "clicked");
  EXPECT_TRUE(app.mainWindow()->isVisible());
  EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace quillmere
