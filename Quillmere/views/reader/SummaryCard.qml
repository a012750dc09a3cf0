import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The summary of the open conversation while it is written and after, or
// the reason it failed, with a close button and a line naming the engine
// that wrote it. Keeps no state: every update carries the whole text.
Item {
    id: card

    // The summary so far.
    property string text
    // The failure to show instead of the text; empty when there is none.
    property string error
    property bool isWorking
    // The engine that wrote the summary, named when its request started.
    property string engine
    signal close()

    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusCard
        color: Theme.accentFill
        opacity: 0.5
    }
    Rectangle {
        anchors.fill: parent
        radius: Units.radiusCard
        color: "transparent"
        border.width: Units.hairline
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.xl
        spacing: Units.s

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.xs
            Icon {
                name: "sparkles"
                size: Units.iconXs
                color: Theme.accent
            }
            SectionLabel { text: "Summary" }
            Item {
                objectName: "summaryWorking"
                visible: card.isWorking
                Layout.leftMargin: Units.xxxs
                implicitWidth: 12
                implicitHeight: 12
                Controls.BusyIndicator {
                    anchors.centerIn: parent
                    running: card.isWorking
                    width: 16
                    height: 16
                    scale: 0.75
                }
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "closeSummary"
                symbol: "xmark"
                label: "Close summary"
                tint: Theme.secondaryText
                size: 22
                onClicked: card.close()
            }
        }

        Text {
            objectName: "summaryError"
            Layout.fillWidth: true
            visible: card.error.length > 0
            text: card.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            font: Typography.text
            color: Theme.danger
        }
        TextEdit {
            id: summaryText
            objectName: "summaryText"
            Layout.fillWidth: true
            visible: card.error.length === 0 && card.text.length > 0
            text: card.text
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Typography.subheadline
            color: Theme.primaryText
            selectionColor: Theme.accentSoftFill
            selectedTextColor: Theme.primaryText
            TextLineSpacing { document: summaryText.textDocument; spacing: 4; hangingBullets: true }
        }
        Text {
            objectName: "summaryReading"
            Layout.fillWidth: true
            visible: card.error.length === 0 && card.text.length === 0
            text: "Reading the conversation\u2026"
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            font: Typography.callout
            color: Theme.tertiaryText
        }
        Text {
            objectName: "summaryFooter"
            Layout.fillWidth: true
            text: "Written on this computer by " + card.engine + ". Check anything important."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            font: Typography.caption
            color: Theme.tertiaryText
        }
    }
}
