#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <set>
#include <string>

namespace quillmere {

// How the application's windows are drawn. Through OpenGL where the display
// has a graphics device behind it. Where it has none (a virtual X server, a
// remote display, a framebuffer driver), Mesa would emulate one on the CPU
// (llvmpipe): its compiler alone keeps some 50 MB resident and its textures
// and shader pipelines as much again. There Qt Quick's software renderer
// draws the same items directly, and the web engine composites its pages
// on the CPU as well, with no OpenGL library loaded at all.
enum class WindowDrawing { openGL, software };

// What the choice is made from, read before the application object exists.
struct DrawingEnvironment {
  // The person set Qt's scene graph backend or its X11 OpenGL integration
  // (QT_QUICK_BACKEND, QMLSCENE_DEVICE, QT_XCB_GL_INTEGRATION): theirs wins.
  bool backendChosen = false;
  // The extensions of the X server the windows will go to; absent when they
  // go elsewhere (Wayland, offscreen) or the server can't be reached.
  std::optional<std::set<std::string>> xExtensions;
};

// Software only on an X server that offers no direct rendering (neither
// DRI3 nor DRI2) and no NVIDIA GLX of its own, and only when the person
// chose nothing themselves; OpenGL in every other case.
WindowDrawing chooseWindowDrawing(const DrawingEnvironment& environment);

// This process's variables and, when its windows go to an X server, that
// server's extensions (one short connection of its own).
DrawingEnvironment currentDrawingEnvironment();

// The extensions of the X server at `display` ("" for $DISPLAY); absent
// when it can't be reached.
std::optional<std::set<std::string>> xServerExtensions(const std::string& display);

// The lines Qt prints, once each, when the windows are drawn in software:
// the X11 platform saying it made no OpenGL context (the shared one the web
// engine asks for) and the web engine saying it found no GPU to draw with.
// They say what was meant, nothing went wrong.
bool isSoftwareDrawingNotice(QtMsgType type, const char* category, const QString& message);

// Sets the drawing up. Call once, after WebEngineModule::prepareApplication
// and before the application object exists; with software it also drops
// the notices above, and finishWindowDrawing() must follow once the
// application object exists.
void prepareWindowDrawing(WindowDrawing drawing);

// Takes back what prepareWindowDrawing() told the X11 platform (read while
// the application object was made), so that programs started from here (a
// link's browser) choose for themselves.
void finishWindowDrawing();

}  // namespace quillmere
