import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Asks before every stored chat is deleted. "Delete All Chats" clears;
// "Cancel", Escape or a click outside leave the history as it is.
Controls.Dialog {
    id: confirmation

    signal confirmed()

    objectName: "clearHistoryDialog"
    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 20
    Controls.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.dark ? 0.35 : 0.18) }
    background: PopupSurface {
        radius: 12
    }
    contentItem: ColumnLayout {
        spacing: 8
        Text {
            Layout.preferredWidth: 300
            text: "Delete all chats?"
            font: Typography.system(13, Font.DemiBold)
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            Layout.preferredWidth: 300
            text: "Your mail isn't affected, only the assistant's chat history."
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
                objectName: "clearHistoryCancel"
                text: "Cancel"
                onClicked: confirmation.close()
            }
            PrimaryButtonStyle {
                objectName: "clearHistoryConfirm"
                text: "Delete All Chats"
                destructive: true
                onClicked: {
                    confirmation.close()
                    confirmation.confirmed()
                }
            }
        }
    }
}
