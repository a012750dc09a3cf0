import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The pane's title bar: "Assistant" with the engine line under it (windows
// here have no subtitle of their own), then History, whose popover holds
// the chat history, and New Chat.
Item {
    id: header

    required property AssistantPaneModel pane
    property AppModel app

    implicitHeight: 52

    ColumnLayout {
        anchors.left: parent.left
        // Clear of the split view's sidebar button, drawn over this corner.
        anchors.leftMargin: 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            text: "Assistant"
            font: Typography.textSemibold
            color: Theme.primaryText
        }
        Text {
            objectName: "assistantSubtitle"
            text: header.pane.subtitle
            textFormat: Text.PlainText
            font: Typography.caption2
            color: Theme.tertiaryText
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Units.l
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.xxs

        IconButton {
            id: historyButton
            objectName: "historyButton"
            symbol: "clock.arrow.circlepath"
            label: "History"
            Controls.ToolTip.text: "Your earlier chats"
            onClicked: header.pane.toggleHistory()

            Controls.Popup {
                id: popover
                objectName: "historyPopover"
                // Under the button, its right edge on the button's.
                x: historyButton.width - width
                y: historyButton.height + 6
                width: 340
                height: 440
                padding: 0
                visible: header.pane.assistant ? header.pane.assistant.showsHistory : false
                closePolicy: panelLoader.item && panelLoader.item.isConfirming
                             ? Controls.Popup.NoAutoClose
                             : Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutsideParent
                onClosed: if (header.pane.assistant) header.pane.assistant.showsHistory = false
                onOpened: if (panelLoader.item) panelLoader.item.focusSearch()
                background: PopupSurface { radius: Units.radiusCard }
                contentItem: Loader {
                    id: panelLoader
                    // A fresh panel, with an empty search, at every opening.
                    active: popover.visible
                    sourceComponent: HistoryPanel {
                        app: header.app
                    }
                }
            }
        }
        IconButton {
            objectName: "newChatButton"
            symbol: "square.and.pencil"
            label: "New Chat"
            Controls.ToolTip.text: "Start a new chat"
            enabled: header.pane.showsTranscript
            onClicked: header.pane.newChat()
        }
    }
}
