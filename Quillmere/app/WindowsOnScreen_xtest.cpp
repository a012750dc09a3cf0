// Where windows open and how the application quits, as the X server sees
// it: the settings window opens wholly inside the screen's free area
// wherever the main window stands and closes on Escape, and Ctrl+Q quits
// from every window.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/palette/MenuCommands.h"
#include "models/settings/RulesSettingsModel.h"
#include "models/settings/SettingsPane.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class WindowsOnScreen : public ::testing::Test {
 protected:
  WindowsOnScreen() {
    AppModelOptions options;
    options.demo = true;
    options.directory = home.home() / "data";
    app = std::make_unique<QuillmereApp>(options, LaunchSteps{});
  }

  // Shows the window and gives it the keyboard.
  static bool activate(QQuickWindow* window) {
    window->show();
    window->requestActivate();
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
  }

  testing::ScopedHome home;
  std::unique_ptr<QuillmereApp> app;
};

TEST_F(WindowsOnScreen, SettingsOpenInsideTheScreensFreeArea) {
  QQuickWindow* main = app->mainWindow();
  ASSERT_TRUE(main && activate(main));
  const QRect room = main->screen()->availableGeometry();
  struct Case {
    const char* name;
    QPoint mainAt;  // the main window's top left
  };
  const Case cases[] = {
      {"main window low on the screen", QPoint(room.left() + 100, room.bottom() - 300)},
      {"main window off the right edge", QPoint(room.right() - 200, room.top() + 100)},
      {"main window at the top left", room.topLeft()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main->setFramePosition(c.mainAt);
    ASSERT_TRUE(waitUntil([&] { return main->framePosition() == c.mainAt; }));
    app->showSettings();
    QQuickWindow* settings = app->settingsWindow();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    testing::processEventsFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(room.contains(settings->frameGeometry()))
        << "settings at " << settings->frameGeometry().x() << "," << settings->frameGeometry().y() << " "
        << settings->frameGeometry().width() << "x" << settings->frameGeometry().height();
    settings->close();
    ASSERT_TRUE(waitUntil([&] { return app->settingsWindow() != settings || !settings->isVisible(); }));
  }
}

// Escape closes the settings window, but not while a sheet over it takes
// Escape for itself.
TEST_F(WindowsOnScreen, EscapeClosesSettingsOnceNoSheetIsOpen) {
  app->showSettings();
  QPointer<QQuickWindow> settings = app->settingsWindow();
  ASSERT_TRUE(settings && activate(settings));
  settings->setProperty("currentIndex", SettingsTabs::indexOf(QStringLiteral("rules")));
  auto* rules = settings->findChild<RulesSettingsModel*>();
  ASSERT_NE(rules, nullptr);
  rules->addRule();
  auto* sheet = settings->findChild<QObject*>(QStringLiteral("ruleEditor"));
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitUntil([&] { return sheet->property("visible").toBool(); }));

  QTest::keyClick(settings, Qt::Key_Escape);
  EXPECT_FALSE(rules->editor());
  ASSERT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
  EXPECT_TRUE(settings->isVisible());

  QTest::keyClick(settings, Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return settings.isNull() || !settings->isVisible(); }));
}

TEST_F(WindowsOnScreen, CtrlQQuitsFromEveryWindow) {
  // Heard here instead of ending the test's event loop.
  QObject::disconnect(&app->menuCommands(), &MenuCommands::quitRequested, app.get(), nullptr);
  QSignalSpy quit(&app->menuCommands(), &MenuCommands::quitRequested);
  struct Case {
    const char* name;
    std::function<QQuickWindow*()> open;
  };
  const Case cases[] = {
      {"main window", [&] { return app->mainWindow(); }},
      {"settings", [&] {
         app->showSettings();
         return app->settingsWindow();
       }},
      {"tray panel", [&] {
         app->showMenuBarWindow(QPoint(800, 30));
         return app->menuBarWindow();
       }},
  };
  int expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QQuickWindow* window = c.open();
    ASSERT_TRUE(window && activate(window));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return quit.count() == expected + 1; }, std::chrono::seconds(2)));
    expected = static_cast<int>(quit.count());
  }
}

}  // namespace
}  // namespace quillmere
