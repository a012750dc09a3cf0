import QtQuick
import Quillmere

// Asks before unsubscribing: shown exactly while the model has a sender
// to confirm; closing it in any way drops the request.
ConfirmationDialog {
    id: dialog

    required property SubscriptionsModel subscriptions

    objectName: "unsubscribeDialog"
    partName: "unsubscribe"
    visible: subscriptions.isConfirming
    onClosed: subscriptions.cancelUnsubscribe()
    heading: dialog.subscriptions.confirmTitle
    detail: dialog.subscriptions.confirmMessage
    confirmTitle: "Unsubscribe"
    onConfirmed: dialog.subscriptions.confirmUnsubscribe()
}
