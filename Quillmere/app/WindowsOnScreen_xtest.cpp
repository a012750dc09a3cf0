// Where windows open, what they show and how the application quits, as the
// X server sees it: the settings window opens wholly inside the screen's
// free area wherever the main window stands and closes on Escape; it and
// the add-account sheet are drawn on the screen itself over the main
// window (read back from the server's root window), the settings panes
// following their tabs there; a window or sheet that closes gives the
// keyboard back to the main window; and Ctrl+Q quits from every window.
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/palette/MenuCommands.h"
#include "models/settings/RulesSettingsModel.h"
#include "models/settings/SettingsPane.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/ScreenPixels.h"

namespace quillmere {
namespace {

using testing::waitUntil;

// How much of a window's area the screen shows as drawn.
struct Drawn {
  double background = 0;  // the share of pixels in the window's own colour
  int colours = 0;        // distinct colours: text and icons bring dozens

  // A window left undrawn shows one colour (black, or what lay beneath).
  bool looksDrawn() const { return background > 0.05 && colours > 16; }
};

Drawn drawnIn(const QImage& pixels, const QColor& background) {
  Drawn drawn;
  if (pixels.isNull()) return drawn;
  const QRgb own = background.rgb();
  qsizetype matching = 0;
  QSet<QRgb> colours;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      matching += line[x] == own;
      colours.insert(line[x]);
    }
  }
  drawn.background = static_cast<double>(matching) / (static_cast<double>(pixels.width()) * pixels.height());
  drawn.colours = static_cast<int>(colours.size());
  return drawn;
}

QImage onScreen(const QWindow& window) { return testing::screenPixels(window.geometry()); }

// Waits until the screen shows `window` drawn; says what it showed if not.
::testing::AssertionResult drawnOnScreen(const QQuickWindow& window) {
  Drawn last;
  if (waitUntil([&] { return (last = drawnIn(onScreen(window), window.color())).looksDrawn(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << window.title().toStdString() << " isn't drawn on the screen: "
                                       << last.background * 100 << "% in its background colour, " << last.colours
                                       << " colours";
}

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

  // The main window shown and drawn, under whatever opens next.
  ::testing::AssertionResult mainWindowDrawn() {
    QQuickWindow* main = app->mainWindow();
    if (!main || !activate(main)) return ::testing::AssertionFailure() << "the main window isn't shown";
    return drawnOnScreen(*main);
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

TEST_F(WindowsOnScreen, SettingsAreDrawnOverTheMainWindowAndEachTabShowsItsPane) {
  ASSERT_TRUE(mainWindowDrawn());
  app->showSettings();
  QQuickWindow* settings = app->settingsWindow();
  ASSERT_TRUE(settings && QTest::qWaitForWindowExposed(settings));
  ASSERT_TRUE(settings->geometry().intersects(app->mainWindow()->geometry()));
  ASSERT_TRUE(drawnOnScreen(*settings));

  // Below the tab bar, where the panes take turns.
  auto panes = [&] {
    const QRect area = settings->geometry();
    return testing::screenPixels(area.adjusted(0, area.height() / 4, 0, 0));
  };
  QImage shown = panes();
  const QVariantList tabs = SettingsTabs::tabs();
  for (int index = 1; index < tabs.size(); ++index) {
    const QString title = tabs[index].toMap().value(QStringLiteral("title")).toString();
    SCOPED_TRACE(title.toStdString());
    settings->setProperty("currentIndex", index);
    EXPECT_TRUE(waitUntil([&] { return panes() != shown; })) << "the screen still shows the previous pane";
    EXPECT_TRUE(drawnOnScreen(*settings));
    shown = panes();
  }
}

TEST_F(WindowsOnScreen, TheAddAccountSheetIsDrawnOverTheMainWindow) {
  ASSERT_TRUE(mainWindowDrawn());
  app->model().startAddingAccount();
  auto* sheet = app->mainWindow()->findChild<QQuickWindow*>(QStringLiteral("addAccountSheet"));
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
  ASSERT_TRUE(sheet->geometry().intersects(app->mainWindow()->geometry()));
  EXPECT_TRUE(drawnOnScreen(*sheet));
}

// No window manager hands the keyboard on here, as none may on a desktop:
// the application does.
TEST_F(WindowsOnScreen, AClosedWindowGivesTheKeyboardBackToTheMainWindow) {
  QQuickWindow* main = app->mainWindow();
  ASSERT_TRUE(main && activate(main));
  struct Case {
    const char* name;
    std::function<QQuickWindow*()> open;
  };
  const Case cases[] = {
      {"settings", [&] {
         app->showSettings();
         return app->settingsWindow();
       }},
      {"add-account sheet", [&] {
         app->model().startAddingAccount();
         return main->findChild<QQuickWindow*>(QStringLiteral("addAccountSheet"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<QQuickWindow> window = c.open();
    ASSERT_TRUE(window && QTest::qWaitForWindowActive(window));
    window->close();
    ASSERT_TRUE(waitUntil([&] { return window.isNull() || !window->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return main->isActive(); }, std::chrono::seconds(3))) << "the keyboard went nowhere";
  }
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
