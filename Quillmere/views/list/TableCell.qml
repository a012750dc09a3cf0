import QtQuick
import Quillmere

// One cell of the conversation table, reused for any row: the selection
// shape (a rounded rectangle inset 8 by 2 in the accent's strong fill) and
// the row view of its kind, moved in by the row's inset. The height is the
// row's fixed height; clicks go to the table model.
Item {
    id: cell

    required property int index
    required property var model
    required property ThreadTableModel table
    // Rows slide while they come and go.
    property real slide: 0

    readonly property string kind: model.kind
    width: ListView.view ? ListView.view.width : 0
    height: model.rowHeight
    transform: Translate { y: cell.slide }

    Accessible.role: kind === "thread" ? Accessible.Cell : kind === "bundle" ? Accessible.Button : Accessible.StaticText
    Accessible.name: model.accessibleName
    Accessible.description: model.accessibleValue || ""
    Accessible.selected: kind === "thread" && model.isSelected

    // Rows near the end ask for more each time their cell is made or reused.
    Component.onCompleted: table.cellShown(index)
    ListView.onReused: table.cellShown(index)

    Rectangle {
        objectName: "selection"
        visible: cell.kind === "thread" && cell.model.isSelected
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 10
        color: Theme.accentFill
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => {
            cell.ListView.view.forceActiveFocus()
            cell.table.clickRow(cell.index, mouse.modifiers)
        }
    }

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
            hasBadge: cell.model.hasBadge || false
            badgeColor: Theme.dark ? cell.model.badgeDark : cell.model.badgeLight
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
