import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// One attachment of the draft: its file-type icon, name and size, and the
// button that removes it.
Rectangle {
    id: chip

    // {filename, sizeText, icon, removeLabel}
    required property var chip
    // The remove button was used; `byKeyboard` when it had the keyboard.
    signal remove(bool byKeyboard)

    // Gives the remove button the keyboard.
    function takeKeyboard() { removeButton.forceActiveFocus(Qt.TabFocusReason) }

    objectName: "attachmentChip"
    implicitWidth: content.implicitWidth + 16
    implicitHeight: 30
    radius: Units.radiusControl
    color: Theme.hoverFill

    Row {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        spacing: Units.xs
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            sourceSize: Qt.size(36, 36)
            source: "image://fileicon/" + chip.chip.icon
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.chip.filename
            textFormat: Text.PlainText
            font: Typography.footnoteMedium
            color: Theme.primaryText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            width: Math.min(implicitWidth, 260)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.chip.sizeText
            textFormat: Text.PlainText
            font: Typography.meta
            color: Theme.tertiaryText
        }
        PlainPointerButtonStyle {
            id: removeButton
            objectName: "removeAttachment"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 16
            implicitHeight: 16
            focusPolicy: Qt.TabFocus
            Accessible.name: chip.chip.removeLabel
            onClicked: chip.remove(activeFocus)
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 8
                    color: Theme.tertiaryText
                }
            }
        }
    }
}
