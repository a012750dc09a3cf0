import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One stored chat: its symbol, title and date. While the pointer is over a
// row that may delete, the date gives way to a delete button that deletes
// without opening. The chat on screen is drawn with the stronger fill and a
// medium title.
PlainPointerButtonStyle {
    id: row

    property string title
    property string date
    property bool isCurrent: false
    property bool canDelete: false
    // Draws the hovered look without a pointer (the screenshots).
    property bool forceHover: false
    readonly property bool isHovered: hovered || forceHover

    signal deleteRequested()

    implicitHeight: 32
    leftPadding: Units.s
    rightPadding: Units.s
    opacity: 1
    Accessible.name: "Chat: " + title

    contentItem: RowLayout {
        spacing: Units.s
        Item {
            implicitWidth: 16
            implicitHeight: 16
            Icon {
                anchors.centerIn: parent
                name: "bubble.left"
                size: 11.5
                color: Theme.tertiaryText
            }
        }
        Text {
            objectName: "historyRowTitle"
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font: row.isCurrent ? Typography.label : Typography.text
            color: Theme.primaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item { Layout.minimumWidth: 8 }
        PlainPointerButtonStyle {
            objectName: "historyRowDelete"
            visible: row.isHovered && row.canDelete
            implicitWidth: 22
            implicitHeight: 22
            Accessible.name: "Delete chat"
            Controls.ToolTip.text: "Delete chat"
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.delay: 600
            onClicked: row.deleteRequested()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "trash"
                    size: Units.iconXs
                    color: Theme.secondaryText
                }
            }
        }
        Text {
            objectName: "historyRowDate"
            visible: !(row.isHovered && row.canDelete)
            text: row.date
            textFormat: Text.PlainText
            font: Typography.meta
            color: Theme.tertiaryText
        }
    }

    background: Rectangle {
        radius: Units.radiusChip
        color: row.isCurrent ? Theme.hoverFill : row.isHovered ? Theme.subtleFill : "transparent"
    }
}
