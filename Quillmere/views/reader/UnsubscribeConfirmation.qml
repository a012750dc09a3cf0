import QtQuick
import Quillmere

// Asks before leaving a mailing list from a message: open exactly while the
// message's view model confirms; closing it in any way cancels.
ConfirmationDialog {
    id: dialog

    required property MessageViewModel message

    objectName: "messageUnsubscribeDialog"
    partName: "messageUnsubscribe"
    visible: dialog.message.confirmsUnsubscribe
    onClosed: dialog.message.confirmsUnsubscribe = false
    heading: dialog.message.unsubscribeTitle
    detail: dialog.message.unsubscribeMessage
    confirmTitle: "Unsubscribe"
    onConfirmed: dialog.message.unsubscribe()
}
