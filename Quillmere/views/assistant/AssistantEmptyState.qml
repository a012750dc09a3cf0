import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The pane before the first question of a chat: the greeting, the question
// box, six suggested questions in two columns, the three latest chats and,
// while no language model can run, the basic-answers notice. The block
// stands in the upper part: a third of the free height above it, two
// thirds below.
Flickable {
    id: empty

    required property AssistantPaneModel pane
    property alias questionBox: questionBox
    // Which suggestion draws as hovered (the screenshots).
    property int forceHoverIndex: -1

    contentWidth: width
    contentHeight: Math.max(height, content.implicitHeight + 2 * 32)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

    ColumnLayout {
        id: content
        width: Math.min(680, empty.width - 80)
        x: (empty.width - width) / 2
        y: Math.max(32, (empty.height - implicitHeight) / 3)
        spacing: Units.xxxl

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.s
            Icon {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Units.s
                name: "sparkles"
                size: 22
                color: Theme.accent
            }
            Text {
                objectName: "assistantGreeting"
                Layout.fillWidth: true
                text: empty.pane.greeting
                textFormat: Text.PlainText
                font: Typography.display
                color: Theme.primaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
            }
            Text {
                Layout.fillWidth: true
                text: "I can find, summarize and sort your mail across every account. It all stays on this computer."
                font: Typography.lead
                color: Theme.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
            }
        }

        QuestionBox {
            id: questionBox
            Layout.fillWidth: true
            pane: empty.pane
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: Units.s
            rowSpacing: Units.s
            Repeater {
                model: empty.pane.suggestions
                SuggestionButton {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    symbol: modelData.symbol
                    text: modelData.question
                    forceHover: index === empty.forceHoverIndex
                    onClicked: empty.pane.ask(modelData.question)
                }
            }
        }

        ColumnLayout {
            objectName: "recentChats"
            Layout.fillWidth: true
            visible: empty.pane.recentChats.count > 0
            spacing: Units.xxxs
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: Units.s
                SectionLabel { text: "Recent" }
                Item { Layout.fillWidth: true }
                GhostButtonStyle {
                    objectName: "viewAllChats"
                    size: ButtonSize.Small
                    color: Theme.secondaryText
                    text: "View all"
                    onClicked: empty.pane.showHistory()
                }
            }
            Repeater {
                model: empty.pane.recentChats
                HistoryRow {
                    required property var model
                    Layout.fillWidth: true
                    title: model.title
                    date: model.date
                    onClicked: empty.pane.openChat(model.id)
                }
            }
        }

        Text {
            objectName: "basicAnswersNotice"
            Layout.fillWidth: true
            visible: empty.pane.showsNotice
            text: "Basic answers for now. For full answers, download a model in Settings \u203A AI."
            font: Typography.small
            color: Theme.tertiaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
    }
}
