import QtQuick
import Quillmere

// Asks before an account and its downloaded mail leave this computer.
ConfirmationDialog {
    id: confirmation

    required property AccountEditorModel editor

    objectName: "removeAccountDialog"
    partName: "removeAccount"
    visible: confirmation.editor.confirmsRemoval
    onClosed: confirmation.editor.confirmsRemoval = false
    heading: confirmation.editor.removalTitle
    detail: confirmation.editor.removalMessage
    confirmTitle: "Remove Account"
    destructive: true
    onConfirmed: confirmation.editor.removeAccount()
}
