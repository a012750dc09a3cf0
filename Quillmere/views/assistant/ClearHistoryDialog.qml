import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// Asks before every stored chat is deleted. "Delete All Chats" clears;
// "Cancel", Escape or a click outside leave the history as it is.
ConfirmationDialog {
    id: confirmation

    objectName: "clearHistoryDialog"
    partName: "clearHistory"
    Controls.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.dark ? 0.35 : 0.18) }
    heading: "Delete all chats?"
    detail: "Your mail isn't affected, only the assistant's chat history."
    confirmTitle: "Delete All Chats"
    destructive: true
    onConfirmed: close()
}
