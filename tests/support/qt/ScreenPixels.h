#pragma once

#include <QImage>
#include <QRect>

#include <string>

namespace quillmere::testing {

// The pixels an X server shows in `area` of its first screen, read from the
// root window: what a person looking at the display sees, whichever window
// covers which. (xwd's reading of the root, by window and colormap, shows
// some of Qt's windows black while the server shows them drawn.)
// `display` is an X display name, empty for $DISPLAY. The area is clipped
// to the screen. Throws std::runtime_error when the server can't be reached
// or keeps its pixels in a form this doesn't read. Any thread.
QImage screenPixels(const QRect& area, const std::string& display = "");

// The whole first screen of `display`, as screenPixels reads it.
QImage wholeScreen(const std::string& display = "");

}  // namespace quillmere::testing
