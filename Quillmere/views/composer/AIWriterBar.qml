import QtQuick
import QtQuick.Layouts
import Quillmere

// The AI writer's bar, top to bottom: the row that says why no engine can
// run (alone); or the starter chips under an empty body, the request row,
// and the error line or the footer that names the engine. The writer
// decides every row and text.
ColumnLayout {
    id: bar

    required property ComposerViewModel composer
    readonly property AIWriterModel writer: composer.writer
    readonly property bool available: writer.unavailableMessage.length === 0

    objectName: "aiWriterBar"
    spacing: Units.s

    // Back from another window (the AI settings): the engine may have changed.
    Connections {
        target: bar.Window.window
        function onActiveChanged() { bar.writer.refresh() }
    }

    AIUnavailableRow {
        Layout.fillWidth: true
        visible: !bar.available
        message: bar.writer.unavailableMessage
        onSetUp: bar.openAISettings()
    }
    StarterChips {
        Layout.fillWidth: true
        visible: bar.available && bar.writer.showsStarters
        writer: bar.writer
    }
    AIRequestRow {
        Layout.fillWidth: true
        visible: bar.available
        composer: bar.composer
    }
    Row {
        objectName: "aiErrorLine"
        Layout.fillWidth: true
        visible: bar.available && bar.writer.showsError
        spacing: 5
        Icon {
            y: 1
            name: "exclamationmark.circle.fill"
            size: Units.iconS
            color: Theme.danger
        }
        Text {
            width: parent.width - 17
            text: bar.writer.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            font: Typography.footnote
            color: Theme.danger
        }
    }
    Text {
        objectName: "aiFooter"
        Layout.fillWidth: true
        visible: bar.available && bar.writer.showsFooter
        text: bar.writer.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Typography.lineHeight(font)
        font: Typography.caption
        color: Theme.tertiaryText
    }

    // "Set Up AI…": the settings window, on its first pane.
    function openAISettings() {
        const window = Window.window
        if (window && typeof window.settingsRequested === "function") window.settingsRequested()
    }
}
