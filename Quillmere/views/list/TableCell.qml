import QtQuick
import QtQuick.Templates as T
import Quillmere

// One cell of the conversation table, reused for any row: the selection
// shape (a rounded rectangle inset 8 by 2 in the accent's strong fill), the
// keyboard cursor (the same shape outlined in the accent) and
// the row view of its kind, moved in by the row's inset. The height is the
// row's fixed height; clicks go to the table model. A conversation row
// swipes (by drag, or by scrolling sideways on a touchpad) to uncover its
// read action at the leading edge and archive and snooze, or back to the
// inbox, at the trailing edge.
T.SwipeDelegate {
    id: cell

    required property int index
    required property var model
    required property ThreadTableModel table
    // Rows slide while they come and go.
    property real slide: 0

    readonly property string kind: model.kind
    width: ListView.view ? ListView.view.width : 0
    height: model.rowHeight
    padding: 0
    transform: Translate { y: cell.slide }
    focusPolicy: Qt.NoFocus
    swipe.enabled: kind === "thread"
    swipe.left: SwipeActionsRow { swipeCell: cell; edge: "leading" }
    swipe.right: SwipeActionsRow { swipeCell: cell; edge: "trailing" }
    // A cell reused for another row starts closed and in place, also when
    // it left in the middle of a row's transition. Waiting in the pool it is
    // hidden: the view leaves a cell whose transition was cut short by the
    // next update drawn where it was, over the rows of the new list.
    ListView.onPooled: {
        ListView.view.takeKeyboardFrom(cell)
        swipe.close()
        slide = 0
        opacity = 1
        visible = false
    }
    ListView.onReused: {
        visible = true
        table.cellShown(index)
    }

    readonly property bool isSelectedRow: kind === "thread" && model.isSelected === true
    onIsSelectedRowChanged: if (!isSelectedRow && ListView.view) ListView.view.takeKeyboardFrom(cell)

    // Uncovers the actions of the edge ("leading" or "trailing").
    function openSwipe(edge) { swipe.open(edge === "leading" ? T.SwipeDelegate.Left : T.SwipeDelegate.Right) }

    onClicked: {
        // A right click only opens the menu (the button reports it as a click too).
        if (rightPress) { rightPress = false; return }
        if (swipe.position !== 0) { swipe.close(); return }
        ListView.view.forceActiveFocus()
        // -1: the modifiers held now (Ctrl adds, Shift extends).
        table.clickRow(index, -1)
    }

    // Whether the latest press on the cell was a right one.
    property bool rightPress: false
    PointHandler {
        acceptedButtons: Qt.LeftButton
        onActiveChanged: if (active) cell.rightPress = false
    }
    PointHandler {
        acceptedButtons: Qt.RightButton
        onActiveChanged: if (active) cell.rightPress = true
    }

    // The context menu of the row under the pointer, whatever is selected.
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => {
            const at = cell.mapToItem(cell.ListView.view, point.position.x, point.position.y)
            cell.ListView.view.openMenu(at.x, at.y)
        }
    }

    // Two fingers sideways on a touchpad swipe as a drag does.
    WheelHandler {
        property real travelled: 0
        orientation: Qt.Horizontal
        enabled: cell.swipe.enabled
        onWheel: (event) => {
            travelled += event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x / 2
            if (Math.abs(travelled) < 48) return
            const towardTrailing = travelled < 0
            travelled = 0
            if (cell.swipe.position !== 0) cell.swipe.close()
            else cell.swipe.open(towardTrailing ? T.SwipeDelegate.Right : T.SwipeDelegate.Left)
        }
    }

    Accessible.role: kind === "thread" ? Accessible.Cell : kind === "bundle" ? Accessible.Button : Accessible.StaticText
    Accessible.name: model.accessibleName
    Accessible.description: model.accessibleValue || ""
    Accessible.selected: isSelectedRow

    // Rows near the end ask for more each time their cell is made or reused.
    Component.onCompleted: table.cellShown(index)

    // Opaque, so the swipe actions show only where the row moved away.
    background: Rectangle { color: Theme.textBackground }

    contentItem: Item {
        Rectangle {
            objectName: "selection"
            visible: cell.isSelectedRow
            anchors.fill: parent
            anchors.leftMargin: Units.s
            anchors.rightMargin: Units.s
            anchors.topMargin: Units.xxxs
            anchors.bottomMargin: Units.xxxs
            radius: Units.radiusCard
            color: Theme.accentFill
        }
        // Nothing selected: the row the list's keys select first shows
        // where the keyboard is, outlined in the selection's shape.
        Rectangle {
            objectName: "keyboardCursor"
            visible: cell.model.isKeyboardCursor === true && cell.ListView.view !== null
                     && cell.ListView.view.drawsFocus && KeyboardFocus.isKeyboardInUse
            anchors.fill: parent
            anchors.leftMargin: Units.s
            anchors.rightMargin: Units.s
            anchors.topMargin: Units.xxxs
            anchors.bottomMargin: Units.xxxs
            radius: Units.radiusCard
            color: "transparent"
            border.width: 2 * Units.hairline
            border.color: Theme.accent
        }

        PointerCursor { isEnabled: true }

        Loader {
            active: cell.kind === "header"
            anchors.fill: parent
            sourceComponent: SectionHeaderRow { title: cell.model.title || "" }
        }

        Loader {
            active: cell.kind === "thread"
            x: cell.model.inset || 0
            width: cell.width - x
            height: cell.height
            sourceComponent: ThreadRow {
                name: cell.model.name || ""
                showsTo: cell.model.showsTo || false
                avatarName: cell.model.avatarName || ""
                avatarEmail: cell.model.avatarEmail || ""
                count: cell.model.count || ""
                subject: cell.model.subject || ""
                snippet: cell.model.snippet || ""
                date: cell.model.date || ""
                isUnread: cell.model.isUnread || false
                isCompact: cell.table.isCompact
                code: cell.model.code || ""
                glyphs: cell.model.glyphs || []
                hoverButtons: cell.model.hoverButtons || []
                isSelected: cell.isSelectedRow
                hasBadge: cell.model.hasBadge || false
                badgeColor: (Theme.dark ? cell.model.badgeDark : cell.model.badgeLight) || "transparent"
                badgeHelp: cell.model.badgeHelp || ""
                badgeAccessible: cell.model.badgeAccessible || ""
                onAction: (action) => cell.table.perform(cell.index, action)
                onCopyCode: cell.table.copyCode(cell.index)
            }
        }

        Loader {
            active: cell.kind === "bundle"
            anchors.fill: parent
            sourceComponent: BundleRow {
                name: cell.model.name || ""
                avatarName: cell.model.avatarName || ""
                avatarEmail: cell.model.avatarEmail || ""
                count: cell.model.count || ""
                subject: cell.model.subject || ""
                date: cell.model.date || ""
                summary: cell.model.summary || ""
                archiveHelp: cell.model.archiveHelp || ""
                isUnread: cell.model.isUnread || false
                isExpanded: cell.model.isExpanded || false
                isCompact: cell.table.isCompact
                onArchive: cell.table.archiveBundle(cell.index)
            }
        }
    }
}
