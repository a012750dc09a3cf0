import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Asks before an account and its downloaded mail leave this computer.
Controls.Dialog {
    id: confirmation

    required property AccountEditorModel editor

    objectName: "removeAccountDialog"
    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: confirmation.editor.confirmsRemoval
    onClosed: confirmation.editor.confirmsRemoval = false
    padding: 20
    background: PopupSurface {
        radius: 12
    }
    contentItem: ColumnLayout {
        spacing: 8
        width: 300
        Text {
            objectName: "removeAccountTitle"
            Layout.preferredWidth: 300
            text: confirmation.editor.removalTitle
            textFormat: Text.PlainText
            font: Typography.system(13, Font.DemiBold)
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "removeAccountMessage"
            Layout.preferredWidth: 300
            text: confirmation.editor.removalMessage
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
                objectName: "removeAccountCancel"
                text: "Cancel"
                onClicked: confirmation.close()
            }
            PrimaryButtonStyle {
                objectName: "removeAccountConfirm"
                text: "Remove Account"
                destructive: true
                onClicked: confirmation.editor.removeAccount()
            }
        }
    }
}
