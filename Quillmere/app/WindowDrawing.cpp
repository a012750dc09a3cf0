/*
 * Decides whether windows are drawn through OpenGL or on the CPU, and arranges the latter.
 * currentDrawingEnvironment() gathers the facts and chooseWindowDrawing() judges them without
 * asking the system, so it can be tested with made-up servers. For software,
 * prepareWindowDrawing() sets an environment variable and installs a message handler;
 * finishWindowDrawing() later removes the variable, while the handler stays.
 */
#include "app/WindowDrawing.h"

#include <xcb/xcb.h>

#include <QQuickWindow>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace quillmere {
namespace {

// The X11 platform makes no OpenGL context while this says none: the
// context the web engine asks to share is then made without loading Mesa.
constexpr const char* kGLIntegration = "QT_XCB_GL_INTEGRATION";

QtMessageHandler handlerBeforeDrawing = nullptr;
bool glIntegrationSetHere = false;

void passOnUnlessDrawingNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (isSoftwareDrawingNotice(type, context.category, message)) return;
  if (handlerBeforeDrawing) {
    handlerBeforeDrawing(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

// Where Qt 6.4 puts the windows when no platform is named: Wayland when
// the session is one, else X11.
bool windowsGoToX11() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // A platform named outright settles the matter before the session is looked at; "xcb:" allows
  // for options after the name.
  if (!platform.isEmpty()) return platform == "xcb" || platform.startsWith("xcb:");
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland") return false;
  return !qEnvironmentVariableIsEmpty("DISPLAY");
}

}  // namespace

WindowDrawing chooseWindowDrawing(const DrawingEnvironment& environment) {
  // Absent extensions and an empty set differ: absent gives OpenGL here, while an empty set falls
  // through the loop to software.
  if (environment.backendChosen || !environment.xExtensions) return WindowDrawing::openGL;
  for (const char* rendering : {"DRI3", "DRI2", "NV-GLX"})
    if (environment.xExtensions->count(rendering)) return WindowDrawing::openGL;
  return WindowDrawing::software;
}

DrawingEnvironment currentDrawingEnvironment() {
  DrawingEnvironment environment;
  for (const char* chosen : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", kGLIntegration})
    if (!qEnvironmentVariableIsEmpty(chosen)) environment.backendChosen = true;
  // The server is asked only when its answer can matter, which spares a connection when the
  // backend is already chosen.
  if (!environment.backendChosen && windowsGoToX11()) environment.xExtensions = xServerExtensions("");
  return environment;
}

std::optional<std::set<std::string>> xServerExtensions(const std::string& display) {
  // xcb_connect() reports failure through the object it returns, not by null, and that object must
  // be released too, so it gets its owner before the error check.
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
      xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr), xcb_disconnect);
  if (xcb_connection_has_error(connection.get())) return std::nullopt;
  // The reply is malloc'd by xcb, hence std::free.
  std::unique_ptr<xcb_list_extensions_reply_t, void (*)(void*)> reply(
      xcb_list_extensions_reply(connection.get(), xcb_list_extensions(connection.get()), nullptr), std::free);
  if (!reply) return std::nullopt;
  std::set<std::string> names;
  // The names in the reply are counted strings with no terminating zero, so the length has to be
  // passed along.
  for (auto name = xcb_list_extensions_names_iterator(reply.get()); name.rem; xcb_str_next(&name))
    names.emplace(xcb_str_name(name.data), xcb_str_name_length(name.data));
  return names;
}

bool isSoftwareDrawingNotice(QtMsgType type, const char* category, const QString& message) {
  static const QLatin1String kNoContext(
      "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled");
  static const QLatin1String kNoGPU("No suitable graphics backend found");
  // The engine's text comes wrapped in line breaks, which would defeat both the exact and the
  // prefix comparison below.
  const QString text = message.trimmed();
  switch (type) {
    case QtWarningMsg:
      return text == kNoContext || text == kNoGPU;
    case QtInfoMsg:
      // The engine's account of its set-up, printed when it draws without a GPU.
      return category && qstrcmp(category, "qt.webenginecontext") == 0 &&
             text.startsWith(QLatin1String("GL Type: disabled"));
    default:
      return false;
  }
}

void prepareWindowDrawing(WindowDrawing drawing) {
  if (drawing != WindowDrawing::software) return;
  qputenv(kGLIntegration, "none");
  // Remembers that the variable is ours, so that finishWindowDrawing() leaves one set by the
  // person alone and does nothing on a second call.
  glIntegrationSetHere = true;
  // Qt Quick needs this choice before its first window is made.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  handlerBeforeDrawing = qInstallMessageHandler(passOnUnlessDrawingNotice);
}

void finishWindowDrawing() {
  if (std::exchange(glIntegrationSetHere, false)) qunsetenv(kGLIntegration);
}

}  // namespace quillmere
