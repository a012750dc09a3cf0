import QtQuick
import Quillmere

// Asks before throwing the draft away: shown exactly while the composer
// asks; "Keep Writing" or any other way of closing it only dismisses it.
ConfirmationDialog {
    id: dialog

    property ComposerViewModel composer

    objectName: "discardDialog"
    partName: "discard"
    visible: composer !== null && composer.confirmsDiscard
    onClosed: if (composer) composer.confirmsDiscard = false
    heading: "Discard this message?"
    detail: dialog.composer ? dialog.composer.discardMessage : ""
    cancelTitle: "Keep Writing"
    confirmTitle: "Discard Message"
    destructive: true
    onConfirmed: dialog.composer.discard()
}
