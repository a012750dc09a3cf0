import QtQuick

// The pointing-hand cursor while the pointer is over an enabled control.
// Qt restores the cursor when the pointer leaves or the item goes away.
HoverHandler {
    property bool isEnabled: true
    cursorShape: isEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
}
