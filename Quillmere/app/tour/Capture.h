#pragma once

class QDir;
class QQuickWindow;
class QString;

namespace quillmere::tour {

// Draws the settled window in the light and the dark appearance into
// OUT/app-<screen>-<light|dark>.png, printing each file's path, and checks
// its text for cuts no one meant. `crop` > 0 keeps only that many points
// from the left edge. False (reasons on stderr) when a file couldn't be
// written or text was cut; the other appearance is saved regardless.
bool save(QQuickWindow* window, const QDir& out, const QString& screen, int crop);

}  // namespace quillmere::tour
