import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Asks before a folder (or label) is deleted on the server; the folders
// section model holds the folder in question.
Controls.Dialog {
    id: confirmation

    required property FoldersSectionModel sectionModel

    objectName: "deleteFolderDialog"
    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: confirmation.sectionModel.isConfirmingDelete
    onClosed: confirmation.sectionModel.cancelDelete()
    padding: 20
    background: PopupSurface {
        radius: 12
    }
    contentItem: ColumnLayout {
        spacing: 8
        width: 300
        Text {
            objectName: "deleteFolderTitle"
            Layout.preferredWidth: 300
            text: confirmation.sectionModel.deleteTitle
            textFormat: Text.PlainText
            font: Typography.system(13, Font.DemiBold)
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "deleteFolderMessage"
            Layout.preferredWidth: 300
            text: confirmation.sectionModel.deleteMessage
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
                onClicked: confirmation.close()
            }
            PrimaryButtonStyle {
                objectName: "deleteFolderConfirm"
                text: confirmation.sectionModel.deleteActionTitle
                destructive: true
                onClicked: confirmation.sectionModel.confirmDelete()
            }
        }
    }
}
