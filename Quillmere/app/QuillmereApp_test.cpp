// The windowed application without its event loop: launch order, the main
// window's frame, closing and raising it, and demo mode.
#include "app/QuillmereApp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>

#include <string>
#include <vector>

#include "models/AppModel.h"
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

}  // namespace
}  // namespace quillmere
