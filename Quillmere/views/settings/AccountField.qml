import QtQuick
import Quillmere

// A single-line field of the account editor's rows. A text longer than the
// field shows from its start until the user works in it.
FieldStyle {
    width: 190
    // Scrolled to the cursor only while focused: a text set from outside
    // leaves the cursor at its end.
    autoScroll: activeFocus
    fieldHeight: Units.controlHeightSmall
    font: Typography.text
}
