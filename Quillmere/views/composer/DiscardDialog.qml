import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Asks before throwing the draft away: shown exactly while the composer
// asks; "Keep Writing" or any other way of closing it only dismisses it.
Controls.Dialog {
    id: dialog

    property ComposerViewModel composer

    objectName: "discardDialog"
    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: composer !== null && composer.confirmsDiscard
    onClosed: if (composer) composer.confirmsDiscard = false
    padding: 20
    background: PopupSurface {
        radius: 12
    }
    contentItem: ColumnLayout {
        spacing: 8
        width: 300
        Text {
            Layout.preferredWidth: 300
            text: "Discard this message?"
            font: Typography.system(13, Font.DemiBold)
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "discardMessage"
            Layout.preferredWidth: 300
            text: dialog.composer ? dialog.composer.discardMessage : ""
            font: Typography.system(12)
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.topMargin: 12
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            SecondaryButtonStyle {
                objectName: "discardKeepWriting"
                text: "Keep Writing"
                onClicked: dialog.close()
            }
            PrimaryButtonStyle {
                objectName: "discardConfirm"
                text: "Discard Message"
                destructive: true
                onClicked: dialog.composer.discard()
            }
        }
    }
}
