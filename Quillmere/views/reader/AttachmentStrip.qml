import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The attachments of an expanded message in a row that scrolls sideways.
// A click previews a file; its menu previews, opens or saves it.
Flickable {
    id: strip

    required property MessageViewModel message

    objectName: "attachmentStrip"
    implicitHeight: 50
    contentWidth: tiles.implicitWidth
    contentHeight: 50
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: tiles
        spacing: Units.s
        Repeater {
            model: strip.message.attachments
            AttachmentTile {
                required property var modelData
                attachment: modelData
                onClicked: strip.message.openAttachment(modelData.id, "quickLook")
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: menu.createObject(strip, { attachmentID: parent.attachment.id }).popup()
                }
            }
        }
    }

    // Made on a right click and gone once closed, not with every strip.
    Component {
        id: menu

        PopupMenu {
            id: attachmentMenu
            property string attachmentID
            onClosed: destroy()
            PopupMenuItem {
                text: "Preview"
                onTriggered: strip.message.openAttachment(attachmentMenu.attachmentID, "quickLook")
            }
            PopupMenuItem {
                text: "Open"
                onTriggered: strip.message.openAttachment(attachmentMenu.attachmentID, "open")
            }
            PopupMenuItem {
                text: "Save to Downloads"
                onTriggered: strip.message.openAttachment(attachmentMenu.attachmentID, "save")
            }
        }
    }
}
