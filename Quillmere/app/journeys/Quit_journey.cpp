// Ctrl+Q typed in each window quits: the main window, the main window with
// the command palette open (its field has the keyboard), the settings
// window and the tray panel.
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "app/journeys/Journey.h"
#include "models/palette/MenuCommands.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class QuitJourney : public Journey {};

TEST_F(QuitJourney, CtrlQQuitsFromEveryWindow) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  // Heard here instead of ending the test's event loop.
  QObject::disconnect(&app().menuCommands(), &MenuCommands::quitRequested, &app(), nullptr);
  QSignalSpy quit(&app().menuCommands(), &MenuCommands::quitRequested);

  struct Step {
    const char* name;
    std::function<QQuickWindow*()> open;
  };
  const Step steps[] = {
      {"main window", [&] { return window(); }},
      {"command palette",
       [&] {
         key("ctrl+k");
         EXPECT_TRUE(waitFor([&] { return model().isPaletteOpen(); })) << "the palette did not open";
         EXPECT_TRUE(item(QStringLiteral("paletteField"), 3s)) << "the palette's field is not on screen";
         return window();
       }},
      {"settings",
       [&] {
         model().setIsPaletteOpen(false);
         app().showSettings();
         return app().settingsWindow();
       }},
      {"tray panel",
       [&] {
         app().showMenuBarWindow(QPoint(800, 30));
         return app().menuBarWindow();
       }},
  };
  int heard = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    QQuickWindow* shown = step.open();
    ASSERT_TRUE(shown);
    shown->show();
    shown->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown) && QTest::qWaitForWindowActive(shown));
    key("ctrl+q");
    EXPECT_TRUE(waitFor([&] { return quit.count() == heard + 1; }, 3s)) << "Ctrl+Q did not quit";
    heard = static_cast<int>(quit.count());
  }
}

}  // namespace
}  // namespace quillmere::testing
