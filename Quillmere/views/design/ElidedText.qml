import QtQuick
import QtQuick.Controls as Controls

// Text cut with an ellipsis where it does not fit: one line, or as many as
// `maximumLineCount` allows when it wraps. Cut, it shows its whole text on
// hover; the accessibility tree always reads the whole text.
Text {
    id: label

    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    HoverHandler {
        id: hover
    }
    Controls.ToolTip.visible: hover.hovered && label.truncated
    Controls.ToolTip.text: label.text
    Controls.ToolTip.delay: 600
}
