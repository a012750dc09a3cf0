import QtQuick
import Quillmere

// Holds the place of a pane whose view comes later: its symbol, its name
// and a line saying so.
Rectangle {
    id: placeholder

    property string symbol
    property string title
    property string detail

    color: Theme.textBackground

    EmptyState {
        anchors.fill: parent
        symbol: placeholder.symbol
        title: placeholder.title
        detail: placeholder.detail
    }
}
