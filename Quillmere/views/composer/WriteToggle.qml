import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// Shows or hides the AI writer; a soft accent capsule while it is shown, a
// small spinner in place of the wand while it writes.
GhostButtonStyle {
    id: control

    required property ComposerViewModel composer

    objectName: "writeToggle"
    text: "Write"
    color: Theme.accentText
    leftPadding: 4 + ButtonSize.ghostPadding(size)
    rightPadding: 4 + ButtonSize.ghostPadding(size)
    Accessible.name: "Write"
    Controls.ToolTip.text: composer.writeHelp
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600
    onClicked: composer.toggleAIWriter()

    contentItem: Row {
        spacing: 5
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            Icon {
                anchors.centerIn: parent
                visible: !control.composer.isWriting
                name: "wand.and.sparkles"
                size: 12.5
                color: Theme.accentText
            }
            Controls.BusyIndicator {
                anchors.fill: parent
                visible: control.composer.isWriting
                running: visible
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: Typography.label
            color: Theme.accentText
        }
    }

    background: Rectangle {
        radius: height / 2
        color: control.composer.showsAIBar ? Theme.accentSoftFill
             : control.down ? Theme.accentFill : control.hovering ? Theme.subtleFill : "transparent"
    }
}
