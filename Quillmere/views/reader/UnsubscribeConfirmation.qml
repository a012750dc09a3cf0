import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Asks before leaving a mailing list from a message: open exactly while the
// message's view model confirms; closing it in any way cancels.
Controls.Dialog {
    id: dialog

    required property MessageViewModel message

    objectName: "messageUnsubscribeDialog"
    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: message.confirmsUnsubscribe
    onClosed: message.confirmsUnsubscribe = false
    padding: 20
    background: PopupSurface {
        radius: 12
    }
    contentItem: ColumnLayout {
        spacing: 8
        Text {
            objectName: "messageUnsubscribeTitle"
            Layout.preferredWidth: 300
            text: dialog.message.unsubscribeTitle
            textFormat: Text.PlainText
            font: Typography.system(13, Font.DemiBold)
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "messageUnsubscribeMessage"
            Layout.preferredWidth: 300
            text: dialog.message.unsubscribeMessage
            textFormat: Text.PlainText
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
                text: "Cancel"
                onClicked: dialog.close()
            }
            PrimaryButtonStyle {
                objectName: "messageUnsubscribeConfirm"
                text: "Unsubscribe"
                onClicked: dialog.message.unsubscribe()
            }
        }
    }
}
