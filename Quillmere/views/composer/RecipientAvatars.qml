import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The first three recipients' pictures, overlapping, each ringed in the
// card's colour, and "+N" for the rest; the tooltip lists every address.
Row {
    id: stack

    required property ComposerViewModel composer

    objectName: "recipientAvatars"
    spacing: -6
    Accessible.role: Accessible.StaticText
    Accessible.name: composer.recipientsAccessibleName

    Repeater {
        model: stack.composer.recipients
        delegate: Item {
            required property var modelData
            width: 20
            height: 20
            Avatar {
                anchors.fill: parent
                size: 20
                name: parent.modelData.name
                email: parent.modelData.email
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 1.5
                border.color: Theme.textBackground
            }
        }
    }
    Text {
        objectName: "recipientOverflow"
        anchors.verticalCenter: parent.verticalCenter
        visible: stack.composer.recipientOverflow.length > 0
        leftPadding: 9
        text: stack.composer.recipientOverflow
        textFormat: Text.PlainText
        font: Typography.badge
        color: Theme.secondaryText
    }

    HoverHandler { id: hover }
    Controls.ToolTip.text: composer.recipientsHelp
    Controls.ToolTip.visible: hover.hovered
    Controls.ToolTip.delay: 600
}
