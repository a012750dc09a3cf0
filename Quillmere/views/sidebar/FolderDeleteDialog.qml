import QtQuick
import Quillmere

// Asks before a folder (or label) is deleted on the server; the folders
// section model holds the folder in question.
ConfirmationDialog {
    id: confirmation

    required property FoldersSectionModel sectionModel

    objectName: "deleteFolderDialog"
    partName: "deleteFolder"
    visible: confirmation.sectionModel.isConfirmingDelete
    onClosed: confirmation.sectionModel.cancelDelete()
    heading: confirmation.sectionModel.deleteTitle
    detail: confirmation.sectionModel.deleteMessage
    confirmTitle: confirmation.sectionModel.deleteActionTitle
    destructive: true
    onConfirmed: confirmation.sectionModel.confirmDelete()
}
