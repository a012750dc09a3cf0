import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Quillmere

// The composer's row of actions, in order: Send, Later, Write, Attach,
// snippets, follow-up, the formatting controls, the last attachment error,
// the sender (full style without a choice of sender) and Discard.
RowLayout {
    id: bar

    required property ComposerViewModel composer

    objectName: "composerBottomBar"
    spacing: 8

    SendButton {
        onClicked: bar.composer.send()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: bar.composer.send()
    }
    LaterMenu {
        composer: bar.composer
    }
    WriteToggle {
        composer: bar.composer
    }
    IconButton {
        objectName: "attachButton"
        symbol: "paperclip"
        label: "Attach files"
        size: 28
        focusPolicy: Qt.NoFocus
        onClicked: filePicker.open()
    }
    SnippetMenu {
        composer: bar.composer
    }
    FollowUpMenu {
        composer: bar.composer
    }
    // The formatting controls give way first when the bar is narrow.
    FormattingBar {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: implicitWidth
        Layout.maximumWidth: implicitWidth
        Layout.preferredHeight: 28
        editor: bar.composer.editor
    }
    Text {
        objectName: "attachmentError"
        visible: bar.composer.attachmentError.length > 0
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: implicitWidth
        Layout.maximumWidth: implicitWidth
        text: bar.composer.attachmentError
        textFormat: Text.PlainText
        font: Typography.small
        color: Theme.danger
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Item {
        Layout.fillWidth: true
    }
    Text {
        objectName: "fromLine"
        visible: bar.composer.fromLine.length > 0
        Layout.minimumWidth: 0
        Layout.preferredWidth: implicitWidth
        Layout.fillWidth: visible
        Layout.maximumWidth: implicitWidth
        text: bar.composer.fromLine
        textFormat: Text.PlainText
        font: Typography.small
        color: Theme.tertiaryText
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
    IconButton {
        objectName: "discardButton"
        symbol: "trash"
        label: "Discard message"
        size: 28
        focusPolicy: Qt.NoFocus
        onClicked: bar.composer.requestDiscard()
    }

    FileDialog {
        id: filePicker
        objectName: "attachmentPicker"
        title: "Attach files"
        fileMode: FileDialog.OpenFiles
        onAccepted: bar.composer.attachFiles(selectedFiles)
    }
}
