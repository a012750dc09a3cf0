#pragma once

#include <QString>

#include <vector>

class QQuickWindow;

namespace quillmere {

// A text (or a control) a person would see cut off. Found by findClippedText.
struct ClippedText {
  QString file;     // the QML file the text item is declared in, "ComposerCard.qml"
  QString path;     // the object names from the window down to the item, "composer/attachmentError"
  QString text;     // the item's text, at most 80 characters
  QString problem;  // what is wrong, with the figures: "wider than its box: 212 > 75"
};

// Walks every visible text item of `window` (labels and read-only text
// areas) and reports each one that
//   - is wider than its box without an ellipsis,
//   - ends in an ellipsis though its box is less than a point narrower
//     than its one line (a layout rounded the box down),
//   - had lines cut (a line limit) without an ellipsis,
//   - breaks a word across lines because the word is wider than its box,
//   - sets its lines closer than its face's line spacing (lines touch),
//   - clips its own lines at the bottom,
//   - is drawn past an edge of the window, or
//   - is partly hidden by an opaque item drawn over it (a later sibling of
//     it or of an ancestor), unless a list or scroll view it is in can
//     scroll it out from under (popups and scroll bars float on purpose);
// every popup drawn past an edge of the window; every single-line field that, away from the keyboard, shows the end of a
// text too long for it instead of its start; and every button cut by a
// clipping ancestor that does not scroll, or drawn past the window.
// Items hidden by themselves or an ancestor (invisible, transparent, or
// scrolled out of a clipping ancestor) are not looked at. Differences under
// a point are rounding. Main thread; the window must be laid out (shown and
// drawn once).
std::vector<ClippedText> findClippedText(QQuickWindow* window);

// One line: "file path \"text\": problem".
QString describe(const ClippedText& clipped);

}  // namespace quillmere
