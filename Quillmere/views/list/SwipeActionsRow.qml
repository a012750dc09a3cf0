import QtQuick
import Quillmere

// The swipe actions behind one edge of a conversation row, made afresh by
// the table model each time the row starts to open.
Row {
    id: row

    // The table cell (a swipe delegate) this row belongs to.
    required property Item swipeCell
    // "leading" or "trailing".
    required property string edge
    property var actions: []
    property bool wasOpen: false
    // Known before the buttons are laid out: the swipe travels this far.
    readonly property real buttonWidth: 76

    function refresh() { actions = swipeCell.table.swipeActions(swipeCell.index, edge) }

    objectName: "swipeActions-" + edge
    anchors.left: edge === "leading" ? parent.left : undefined
    anchors.right: edge === "trailing" ? parent.right : undefined
    width: actions.length * buttonWidth
    height: swipeCell.height
    Component.onCompleted: refresh()

    Connections {
        target: row.swipeCell.swipe
        function onPositionChanged() {
            const open = row.swipeCell.swipe.position !== 0
            if (open && !row.wasOpen) row.refresh()
            row.wasOpen = open
        }
    }

    Repeater {
        model: row.actions
        delegate: SwipeActionButton {
            required property var modelData
            required property int index
            width: row.buttonWidth
            height: row.height
            title: modelData.title
            symbol: modelData.symbol
            fill: Theme.dark ? modelData.dark : modelData.light
            foreground: modelData.foreground
            onClicked: {
                // The row of a destructive action is about to leave: it stays open.
                if (!modelData.destructive) row.swipeCell.swipe.close()
                row.swipeCell.table.runSwipeAction(row.edge, index)
            }
        }
    }
}
