import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A tooltip as the pointer finds one: over the list's filter button, in the
// design's popup look.
Rectangle {
    id: screen
    color: Theme.windowBackground
    width: 320
    height: 140

    Row {
        x: 24
        y: 84
        spacing: Units.xxs
        IconButton { symbol: "magnifyingglass"; label: "Search" }
        IconButton {
            symbol: "line.3.horizontal.decrease.circle"
            label: "Filter"
            Controls.ToolTip.text: "Show only unread, flagged or with attachments"
            Controls.ToolTip.visible: true
            Controls.ToolTip.delay: 0
        }
        IconButton { symbol: "square.and.pencil"; label: "New Message" }
    }
}
