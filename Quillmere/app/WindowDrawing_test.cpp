/*
 * Tests the two pure decisions, which drawing to use and which messages to drop, as tables of
 * input and expected result. Neither needs a display, because the server's extensions are passed
 * in as plain sets.
 */
#include "app/WindowDrawing.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(WindowDrawing, SoftwareOnlyOnAnXServerThatDrawsWithNoDeviceOfItsOwn) {
  // GLX is listed on purpose: a virtual server offers it too, so its presence alone must not lead
  // to OpenGL.
  const std::set<std::string> virtualServer = {"BIG-REQUESTS", "Composite", "GLX", "MIT-SHM", "Present", "RENDER",
                                               "XFIXES", "XInputExtension", "XKEYBOARD", "XTEST"};
  // Works on a copy, so each case differs from the virtual server by a single extension and shows
  // that this one is enough.
  auto with = [&](const char* extension) {
    auto extensions = virtualServer;
    extensions.insert(extension);
    return extensions;
  };
  struct Case {
    const char* what;
    DrawingEnvironment environment;
    WindowDrawing drawing;
  };
  const Case cases[] = {
      {"no direct rendering", {false, virtualServer}, WindowDrawing::software},
      {"DRI3", {false, with("DRI3")}, WindowDrawing::openGL},
      {"DRI2 only", {false, with("DRI2")}, WindowDrawing::openGL},
      {"NVIDIA's own GLX", {false, with("NV-GLX")}, WindowDrawing::openGL},
      // The person's choice of backend stands, whatever the server.
      {"backend chosen", {true, virtualServer}, WindowDrawing::openGL},
      // Not on X11 (Wayland, offscreen), or the server unreachable: Qt decides.
      {"no X server", {false, std::nullopt}, WindowDrawing::openGL},
      {"a server that lists nothing", {false, std::set<std::string>{}}, WindowDrawing::software},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseWindowDrawing(c.environment), c.drawing) << c.what;
}

TEST(WindowDrawing, DropsOnlyTheNoticesOfDrawingWithoutOpenGL) {
  const QString platformNotice =
      QStringLiteral("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled");
  // Starts with blank lines and goes on after "GL Type: disabled", so it matches only if the text
  // is trimmed first and then compared by its beginning.
  const QString engineSetUp = QStringLiteral("\n\nGL Type: disabled\nSurface Type: DefaultRenderableType\n");
  struct Case {
    QtMsgType type;
    const char* category;
    QString message;
    bool dropped;
  };
  // Level, category and text must agree for the engine's account, while the two warnings are known
  // by level and text alone. The null category must be turned down without being read as a string.
  const Case cases[] = {
      {QtWarningMsg, "default", platformNotice, true},
      {QtWarningMsg, "default", QStringLiteral("No suitable graphics backend found\n"), true},
      {QtInfoMsg, "qt.webenginecontext", engineSetUp, true},
      // The engine's account of a set-up with OpenGL is news.
      {QtInfoMsg, "qt.webenginecontext", QStringLiteral("\n\nGL Type: glx\n"), false},
      {QtInfoMsg, "default", engineSetUp, false},
      {QtInfoMsg, nullptr, engineSetUp, false},
      // The same words at another level, or as part of a longer line, are not it.
      {QtCriticalMsg, "default", platformNotice, false},
      {QtWarningMsg, "default", platformNotice + QStringLiteral(" (twice)"), false},
      {QtWarningMsg, "default", QStringLiteral("qrc:/qt/qml/Quillmere/X.qml:3: No suitable graphics backend found"),
       false},
      {QtWarningMsg, "default", QString(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isSoftwareDrawingNotice(c.type, c.category, c.message), c.dropped) << c.message.toStdString();
}

}  // namespace
}  // namespace quillmere
