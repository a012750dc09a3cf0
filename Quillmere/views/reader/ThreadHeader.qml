import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The head of the open conversation: its subject, who takes part, how many
// messages there are and the button that asks for a summary.
ColumnLayout {
    id: header

    required property ReaderModel reader

    objectName: "threadHeader"
    spacing: Units.s

    TextEdit {
        id: subject
        objectName: "threadSubject"
        Layout.fillWidth: true
        text: header.reader.subject
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font: Typography.title
        color: Theme.primaryText
        selectionColor: Theme.accentSoftFill
        selectedTextColor: Theme.primaryText
        TextLineSpacing { document: subject.textDocument; spacing: 2 }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.s

        Text {
            objectName: "participants"
            // Never wider than its text; in a narrow reader it gives way
            // first, with an ellipsis, so the row stays in the column.
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: header.reader.participants
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.text
            color: Theme.tertiaryText
        }
        Rectangle {
            objectName: "messageCount"
            visible: header.reader.countText.length > 0
            implicitWidth: count.implicitWidth + 12
            implicitHeight: 20
            radius: Units.radiusSmall
            color: "transparent"
            border.width: Units.hairline
            border.color: Theme.separator
            Text {
                id: count
                anchors.centerIn: parent
                text: header.reader.countText
                textFormat: Text.PlainText
                font: Typography.meta
                color: Theme.tertiaryText
            }
        }
        PlainPointerButtonStyle {
            id: summarize
            objectName: "summarizeButton"
            visible: header.reader.showsSummarize
            implicitHeight: 20
            leftPadding: Units.xs
            rightPadding: Units.xs
            Accessible.name: "Summarize"
            Controls.ToolTip.text: "Get the gist of this conversation in a few lines. It's done on your computer."
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.delay: 600
            onClicked: header.reader.summarize()
            contentItem: Row {
                spacing: Units.xxs
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkles"
                    size: Units.iconS
                    color: Theme.accentText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Summarize"
                    font: Typography.smallMedium
                    color: Theme.accentText
                }
            }
        }
        Item { Layout.fillWidth: true }
    }
}
