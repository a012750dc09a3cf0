import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One attachment: its file-type icon, name and size on a rounded tile. A
// click previews it; the owner adds the menu that opens or saves it.
PlainPointerButtonStyle {
    id: tile

    // A tile of MessageViewModel.attachments: filename, sizeText, icon, help, accessibleName.
    required property var attachment
    // Pointer hover draws the hover fill; follows the pointer unless set.
    property bool isHovered: hovered

    objectName: "attachmentTile"
    implicitHeight: 50
    implicitWidth: Math.min(row.implicitWidth + 26, 260)
    leftPadding: Units.m
    rightPadding: Units.xl
    Accessible.name: attachment.accessibleName
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600
    Controls.ToolTip.text: attachment.help

    background: Rectangle {
        radius: Units.radiusCard
        color: tile.isHovered ? Theme.hoverFill : Theme.textBackground
        border.width: Units.hairline
        border.color: Theme.separator
    }

    contentItem: RowLayout {
        id: row
        spacing: Units.m
        Image {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            source: "image://fileicon/" + tile.attachment.icon
            sourceSize: Qt.size(Math.ceil(30 * DesignImages.pixelRatio), Math.ceil(30 * DesignImages.pixelRatio))
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.xxxs
            Text {
                objectName: "attachmentName"
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth)
                text: tile.attachment.filename
                textFormat: Text.PlainText
                font: Typography.smallMedium
                color: Theme.primaryText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Text {
                objectName: "attachmentSize"
                text: tile.attachment.sizeText
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
            }
        }
    }
}
