import QtQuick
import QtQuick.Layouts
import Quillmere

// The AI pane: whether the system's model can run, the engine choice, and
// the downloadable models with their buttons. AISettingsModel reads the
// local-model manager and calls it.
SettingsForm {
    id: pane

    required property var model
    readonly property alias ai: ai

    objectName: "aiSettings"

    AISettingsModel {
        id: ai
        app: pane.model
    }
    // The models folder is scanned again each time the pane comes on screen.
    onVisibleChanged: if (visible) ai.shown()
    Component.onCompleted: if (visible) ai.shown()

    SettingsSection {
        header: "Engine"
        footer: ai.engineFooter

        SettingsTextRow {
            objectName: "aiStatus"
            Row {
                spacing: Units.xs
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: ai.statusReady ? "checkmark.circle.fill" : "info.circle"
                    size: Units.iconM
                    color: ai.statusReady ? Theme.success : Theme.secondaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ai.statusText
                    textFormat: Text.PlainText
                    font: Typography.text
                    color: ai.statusReady ? Theme.success : Theme.secondaryText
                }
            }
        }
        SettingsPicker {
            objectName: "enginePicker"
            label: "Use"
            options: ai.engineOptions
            currentIndex: ai.engineIndex
            onActivated: index => ai.engineIndex = index
        }
    }

    SettingsSection {
        header: "Downloadable models"

        Repeater {
            model: ai.rows
            delegate: ModelRow {
                required property var model
                row: model
                onDownloadClicked: ai.download(model.id)
                onCancelClicked: ai.cancel(model.id)
                onUseClicked: ai.use(model.id)
                onDeleteClicked: ai.remove(model.id)
            }
        }
        SettingsTextRow {
            objectName: "aiError"
            visible: ai.downloadError.length > 0
            Text {
                width: parent.width
                text: ai.downloadError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                font: Typography.footnote
                color: Theme.danger
            }
        }
    }

    // The second section's footer: its text over the two buttons.
    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: -12
        spacing: Units.s
        Text {
            Layout.fillWidth: true
            leftPadding: Units.xxxs
            rightPadding: Units.xxxs
            text: "If Quillmere quits during a download, it carries on from where it stopped the next time it opens. Models are stored in ~/.local/share/Quillmere/Models and run with llama.cpp."
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            font: Typography.footnote
            color: Theme.secondaryText
        }
        Row {
            spacing: Units.s
            SecondaryButtonStyle {
                objectName: "addModelFileButton"
                text: "Add from File…"
                size: ButtonSize.Small
                onClicked: ai.addFromFile()
            }
            GhostButtonStyle {
                objectName: "showModelsFolderButton"
                text: "Show in File Manager"
                size: ButtonSize.Small
                color: Theme.secondaryText
                onClicked: ai.showInFileManager()
            }
        }
    }
}
