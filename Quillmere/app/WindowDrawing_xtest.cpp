// How the windows are drawn on an X server with no graphics device behind
// it (this Xvfb, like a remote or virtual display): by Qt Quick's software
// renderer, with no OpenGL library of Mesa's loaded into the process, while
// the web engine still starts.
#include "app/WindowDrawing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <QString>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QmlWarnings.h"

namespace quillmere {
namespace {

TEST(WindowDrawingOnX, TheServersExtensionsAreReadAndAVirtualServerIsDrawnInSoftware) {
  const auto extensions = xServerExtensions("");
  ASSERT_TRUE(extensions);
  EXPECT_TRUE(extensions->count("XTEST"));  // the server's own, read whole
  EXPECT_FALSE(extensions->count("DRI3"));
  EXPECT_EQ(chooseWindowDrawing({false, extensions}), WindowDrawing::software);
  // A display no server answers on.
  EXPECT_FALSE(xServerExtensions(":9999"));
}

TEST(WindowDrawingOnX, TheApplicationLoadsNoOpenGLDriverAndStillStartsItsWebEngine) {
  testing::TempDir home("quillmere-drawing-home");
  std::filesystem::create_directories(home / "run");
  ::chmod((home / "run").c_str(), 0700);
  testing::ChildProcess app(QUILLMERE_EXECUTABLE, {"--demo"},
                            {{"HOME", home.path().string()},
                             {"XDG_RUNTIME_DIR", (home / "run").string()},
                             {"PATH", "/usr/bin:/bin"},
                             {"DISPLAY", std::getenv("DISPLAY")},
                             {"DBUS_SESSION_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS")},
                             {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                             {"QUILLMERE_REPORT_FIRST_FRAME", "1"}});
  ASSERT_EQ(app.readLine(std::chrono::seconds(30)), "first frame");
  bool engineLoaded = false;
  for (int i = 0; i < 300 && !engineLoaded; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engineLoaded = testing::mapsFile(app.pid(), "libQt6WebEngineCore");
  }
  ASSERT_TRUE(engineLoaded) << "the warm-up never loaded the engine";
  // The spare views start their renderers on the blank page meanwhile.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  for (const char* driver : {"swrast_dri", "libLLVM", "libGLX_mesa"})
    EXPECT_FALSE(testing::mapsFile(app.pid(), driver)) << driver;
  ASSERT_EQ(::kill(app.pid(), 0), 0) << "the application ended";
  ::kill(app.pid(), SIGTERM);
  auto finished = app.finish();
  ASSERT_TRUE(finished);
  for (const QString& line : QString::fromStdString(finished->errors).split(QLatin1Char('\n'))) {
    EXPECT_FALSE(line.contains(QLatin1String("OpenGL")) || line.contains(QLatin1String("graphics backend")) ||
                 line.contains(QLatin1String("GL Type")) || line.contains(QLatin1String("quillmere[web]")) ||
                 testing::isQmlProblemLine(line))
        << line.toStdString();
  }
}

}  // namespace
}  // namespace quillmere
