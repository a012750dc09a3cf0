import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// One downloadable model of the AI pane: name, size and the "In use"
// badge, the summary, the progress while downloading, and the buttons of
// its state.
SettingsTextRow {
    id: modelRow

    // A map of AISettingsModel's rows.
    required property var row
    signal downloadClicked()
    signal cancelClicked()
    signal useClicked()
    signal deleteClicked()

    verticalPadding: Units.m

    RowLayout {
        width: parent.width
        spacing: Units.l

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Row {
                spacing: Units.xs
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelRow.row.name
                    textFormat: Text.PlainText
                    font: Typography.textSemibold
                    color: Theme.primaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelRow.row.size
                    textFormat: Text.PlainText
                    font: Typography.meta
                    color: Theme.tertiaryText
                }
                Rectangle {
                    objectName: "inUseBadge"
                    visible: modelRow.row.inUse
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 12
                    height: 18
                    radius: Units.radiusSmall
                    color: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.12)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "In use"
                        font: Typography.caption2Medium
                        color: Theme.success
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: modelRow.row.summary
                textFormat: Text.PlainText
                visible: text.length > 0
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                font: Typography.footnote
                color: Theme.tertiaryText
            }
            ProgressBar {
                id: bar
                objectName: "downloadProgress"
                visible: modelRow.row.state === "downloading"
                Layout.fillWidth: true
                Layout.maximumWidth: 260
                Layout.topMargin: 3
                from: 0
                to: 1
                value: modelRow.row.fraction
                background: Rectangle {
                    implicitHeight: 5
                    radius: 2.5
                    color: Theme.strongFill
                }
                contentItem: Item {
                    implicitHeight: 5
                    Rectangle {
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: 2.5
                        color: bar.palette.highlight
                    }
                }
            }
            Text {
                visible: modelRow.row.state === "downloading"
                text: modelRow.row.progressText
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
            }
        }
        Item { Layout.minimumWidth: 12; Layout.fillWidth: true }
        Row {
            spacing: Units.s
            SecondaryButtonStyle {
                objectName: "cancelDownloadButton"
                visible: modelRow.row.state === "downloading"
                text: "Cancel"
                size: ButtonSize.Small
                onClicked: modelRow.cancelClicked()
            }
            PrimaryButtonStyle {
                objectName: "useModelButton"
                visible: modelRow.row.state === "installed" && modelRow.row.showsUse
                text: "Use"
                size: ButtonSize.Small
                onClicked: modelRow.useClicked()
            }
            SecondaryButtonStyle {
                objectName: "deleteModelButton"
                visible: modelRow.row.state === "installed"
                text: "Delete"
                size: ButtonSize.Small
                destructive: true
                onClicked: modelRow.deleteClicked()
            }
            PrimaryButtonStyle {
                objectName: "downloadModelButton"
                visible: modelRow.row.state === "notInstalled"
                text: "Download"
                size: ButtonSize.Small
                onClicked: modelRow.downloadClicked()
            }
        }
    }
}
