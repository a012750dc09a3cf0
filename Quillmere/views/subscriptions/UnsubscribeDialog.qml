import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Asks before unsubscribing: shown exactly while the model has a sender
// to confirm; closing it in any way drops the request.
Controls.Dialog {
    id: dialog

    required property SubscriptionsModel subscriptions

    objectName: "unsubscribeDialog"
    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: subscriptions.isConfirming
    onClosed: subscriptions.cancelUnsubscribe()
    padding: 20
    background: PopupSurface {
        radius: 12
    }
    contentItem: ColumnLayout {
        spacing: 8
        width: 300
        Text {
            objectName: "unsubscribeTitle"
            Layout.preferredWidth: 300
            text: dialog.subscriptions.confirmTitle
            textFormat: Text.PlainText
            font: Typography.system(13, Font.DemiBold)
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "unsubscribeMessage"
            Layout.preferredWidth: 300
            text: dialog.subscriptions.confirmMessage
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
                objectName: "unsubscribeCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            PrimaryButtonStyle {
                objectName: "unsubscribeConfirm"
                text: "Unsubscribe"
                onClicked: dialog.subscriptions.confirmUnsubscribe()
            }
        }
    }
}
