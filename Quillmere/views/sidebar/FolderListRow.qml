import QtQuick
import Quillmere

// One row of the folders section in the sidebar's list: an account's
// caption, or a folder at its depth with its colour and its menu.
Item {
    id: entry

    // A row of FoldersSectionModel.rows.
    required property var model
    required property int index
    required property FoldersSectionModel section
    // A right click: the row's folder for the shared folder menu.
    signal menuRequested(var folder)
    readonly property bool isCaption: model.kind === "caption"

    width: ListView.view ? ListView.view.width : 0
    height: isCaption ? caption.implicitHeight + 6 : 30
    // Made as the list scrolls back up, it still comes before the rows
    // below it for Shift+Tab.
    Component.onCompleted: TabOrder.placeRow(entry, index)

    Text {
        id: caption
        visible: entry.isCaption
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Units.m
        text: entry.isCaption ? entry.model.caption : ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        font: Typography.captionMedium
        color: Theme.tertiaryText
        elide: Text.ElideRight
    }

    Component {
        id: folderIcon
        Icon {
            name: entry.model.symbol
            size: 13
            color: Theme.folderColor(entry.model.colorName || entry.model.defaultColorName, Theme.dark)
        }
    }

    SidebarRow {
        id: folderRow
        visible: !entry.isCaption
        anchors.fill: parent
        anchors.leftMargin: entry.isCaption ? 0 : entry.model.indent
        objectName: entry.isCaption ? "" : "folder-" + entry.model.id
        isSelected: !entry.isCaption && entry.model.isSelected
        label: entry.isCaption ? "" : entry.model.name
        tooltip: entry.isCaption ? "" : entry.model.displayPath
        iconView: entry.isCaption ? null : folderIcon
        onClicked: entry.section.showFolder(entry.model.id)
        onContextRequested: entry.menuRequested(entry.section.rows.get(entry.index))
    }
}
