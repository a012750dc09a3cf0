import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The conversation table: a list of fixed-height rows from the table model
// with reused cells, the opaque section header floating at the top, single
// keys through the model (arrows as "j" and "k"), rows that fade and slide
// as they come and go (fade only under reduced motion), and scrolling to
// the rows the model reveals.
ListView {
    id: list

    required property ThreadTableModel table

    objectName: "threadTable"
    model: table
    clip: true
    reuseItems: true
    focus: true
    // In the Tab chain, or a keyboard that leaves the list never comes back.
    activeFocusOnTab: true
    keyNavigationEnabled: false
    // No current row: the selection is the model's, and a current row the
    // view made itself (the first of a list that just came) would take
    // the keyboard from the table.
    currentIndex: -1
    boundsBehavior: Flickable.StopAtBounds
    bottomMargin: Units.s
    // Rows beyond the window are made ahead for scrolling, except while a
    // replaced list waits for its first frame: only the rows on screen stand
    // between the new list and the user, the rest follow right after it.
    cacheBuffer: buffersAhead ? 600 : 0
    property bool buffersAhead: true
    function bufferAhead() { buffersAhead = true }
    Connections {
        target: list.Window.window
        enabled: !list.buffersAhead
        // On the next turn: not inside the frame's own signal.
        function onFrameSwapped() { Qt.callLater(list.bufferAhead) }
    }
    Accessible.role: Accessible.List
    Accessible.name: "Conversations"
    // The selected row shows where the keyboard is: no ring round the
    // table (a row's button the keyboard reached still gets its own).
    readonly property bool drawsFocus: Window.activeFocusItem === list

    // Gives the keyboard to the table itself, not to a row's button it last
    // passed the keyboard to: the table keeps that button as its focus
    // while the keyboard is elsewhere, so it takes the keyboard first and
    // then clears the button's focus inside.
    function takeKeyboard() {
        forceActiveFocus()
        for (let inner = Window.activeFocusItem; inner && inner !== list; inner = inner.parent)
            inner.focus = false
        forceActiveFocus()
    }
    // A row's button that leaves the selection, or the screen, with the
    // keyboard on it hands the keyboard back to the table: no ring is left
    // on a row the keys do not act on.
    function takeKeyboardFrom(cell) {
        for (let inner = Window.activeFocusItem; inner && inner !== list; inner = inner.parent) {
            if (inner === cell) {
                takeKeyboard()
                return
            }
        }
    }

    delegate: TableCell { table: list.table }

    Keys.onPressed: (event) => { event.accepted = list.table.handleKey(event.key, event.modifiers, event.text) }

    // Opens the context menu of the conversation row at a point of the
    // list (cells ask on a right click); headers, bundles and the space
    // below the rows have none.
    function openMenu(x, y) {
        const row = indexAt(x + contentX, y + contentY)
        const entries = row < 0 ? [] : table.contextMenu(row)
        if (entries.length === 0) return null
        const menu = rowMenu.createObject(list, { table: list.table, entries: entries })
        menu.popup(list, x, y)
        return menu
    }
    // The same by the keyboard, at the row: its start, a little in, and
    // its middle, once the row is in view.
    function openMenuAtRow(row) {
        positionViewAtIndex(row, ListView.Contain)
        const cell = itemAtIndex(row)
        if (!cell) return null
        const at = cell.mapToItem(list, Units.xxl, cell.height / 2)
        return openMenu(at.x, at.y)
    }
    Component {
        id: rowMenu
        RowContextMenu {}
    }

    Connections {
        target: list.table
        function onMenuRequested(row) { list.openMenuAtRow(row) }
        function onRevealRequested(first, last) {
            list.positionViewAtIndex(last, ListView.Contain)
            list.positionViewAtIndex(first, ListView.Contain)
            // A row brought to the top edge goes below the header floating there.
            const top = list.table.rowTop(first)
            const header = list.table.floatingHeader(list.contentY - list.originY)
            const covered = header.visible && list.contentY - list.originY > 0 ? header.height + header.offset : 0
            if (top < list.contentY - list.originY + covered)
                list.contentY = Math.max(list.originY, list.originY + top - covered)
        }
        function onRowsReplaced() {
            list.replacing = true
            // A table outside a window draws no frame to wait for.
            list.buffersAhead = list.Window.window === null
            list.forceLayout()
            list.positionViewAtBeginning()
            list.replacing = false
        }
    }

    // A new list takes the cells of the old one in place, as a reset shows it.
    property bool replacing: false
    readonly property int slideDuration: Motion.standardDuration
    add: Transition {
        enabled: !list.replacing
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: list.slideDuration }
        NumberAnimation { property: "slide"; from: Motion.reduced ? 0 : -12; to: 0; duration: list.slideDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve }
    }
    remove: Transition {
        enabled: !list.replacing
        NumberAnimation { property: "opacity"; to: 0; duration: list.slideDuration }
        NumberAnimation { property: "slide"; to: Motion.reduced ? 0 : -12; duration: list.slideDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve }
    }
    displaced: Transition {
        enabled: !Motion.reduced && !list.replacing
        NumberAnimation { property: "y"; duration: list.slideDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve }
        // A displaced row that was mid-fade ends visible.
        NumberAnimation { property: "opacity"; to: 1; duration: list.slideDuration }
    }

    Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

    // The pointing hand over the whole list, the space below the last row too.
    Item {
        parent: list
        anchors.fill: parent
        z: -1
        PointerCursor { isEnabled: true }
    }

    // The section the top of the list is in, drawn over the rows.
    SectionHeaderRow {
        readonly property var floating: list.table.floatingHeader(list.contentY - list.originY)
        objectName: "floatingHeader"
        parent: list
        z: 2
        visible: floating.visible && list.count > 0 && list.contentY - list.originY > 0
        y: floating.offset || 0
        width: list.width
        height: floating.height || 0
        title: floating.title || ""
    }
}
