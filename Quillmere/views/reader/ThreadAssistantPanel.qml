import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The side panel beside the open conversation: its summary, suggested next
// steps and a question about it answered from its own text; a hint when no
// conversation is open. Its view model decides every text and state.
Rectangle {
    id: view

    // Absent: the panel shows its hint.
    property AppModel model
    readonly property alias panel: panel

    color: Theme.textBackground
    objectName: "threadAssistantPanel"

    ThreadAssistantPanelModel {
        id: panel
        app: view.model
        active: view.visible
    }

    // Back from another window (the AI settings): the engine may have changed.
    Connections {
        target: view.Window.window
        function onActiveChanged() { panel.refresh() }
    }

    Controls.ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        // No conversation open: the hint.
        ColumnLayout {
            objectName: "assistantHint"
            visible: !panel.hasThread
            width: scroll.availableWidth
            spacing: Units.s
            Item { implicitHeight: 24 }
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "sparkles"
                size: Units.iconXxl
                color: Theme.accent
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                text: "Open a conversation and I'll sum it up here."
                font: Typography.text
                color: Theme.tertiaryText
            }
            Item { implicitHeight: 24 }
        }

        ColumnLayout {
            visible: panel.hasThread
            width: scroll.availableWidth
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: Units.xl
                spacing: Units.xxxl

                // The summary card.
                Rectangle {
                    objectName: "assistantSummary"
                    Layout.fillWidth: true
                    implicitHeight: summaryColumn.implicitHeight + 24
                    radius: Units.radiusCard
                    color: Theme.accentFill

                    ColumnLayout {
                        id: summaryColumn
                        anchors.fill: parent
                        anchors.margins: Units.l
                        spacing: Units.s
                        RowLayout {
                            spacing: Units.xs
                            Icon {
                                name: "sparkles"
                                size: 12.5
                                color: Theme.accentText
                            }
                            Text {
                                text: "Summary"
                                font: Typography.smallSemibold
                                color: Theme.accentText
                                Accessible.role: Accessible.Heading
                            }
                        }
                        TextEdit {
                            id: summaryBody
                            objectName: "assistantSummaryBody"
                            Layout.fillWidth: true
                            text: panel.summaryBody
                            readOnly: true
                            selectByMouse: panel.summaryKind === "text"
                            wrapMode: TextEdit.Wrap
                            font: Typography.text
                            color: panel.summaryKind === "failure" ? Theme.danger
                                 : panel.summaryKind === "text" ? Theme.primaryText : Theme.tertiaryText
                            selectionColor: Theme.accentSoftFill
                            selectedTextColor: Theme.primaryText
                            TextLineSpacing { document: summaryBody.textDocument; spacing: 3; hangingBullets: true }
                            // Only the waiting sentence breathes.
                            opacity: breathing.level
                            Shimmer {
                                id: breathing
                                active: summaryBody.visible && panel.summaryKind === "reading"
                            }
                        }
                    }
                }

                // Suggested next steps, the archive row last.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.s
                    SectionLabel { text: "Suggested" }
                    Card {
                        Layout.fillWidth: true
                        radius: Units.radiusCard
                        implicitHeight: rows.implicitHeight
                        Column {
                            id: rows
                            width: parent.width
                            Repeater {
                                model: panel.suggestions
                                Column {
                                    required property var modelData
                                    width: rows.width
                                    Hairline {
                                        visible: modelData.separated
                                        x: 40
                                        width: parent.width - 40
                                    }
                                    ActionRow {
                                        objectName: "suggestion-" + modelData.id
                                        width: parent.width
                                        symbol: modelData.symbol
                                        title: modelData.title
                                        isAI: modelData.isAI
                                        onClicked: panel.runSuggestion(modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }

                // The question about this conversation.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Units.s
                    SectionLabel { text: "Ask about this email" }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: askRow.implicitHeight + 14
                        radius: Units.radiusControl
                        color: Theme.hoverFill
                        border.width: Units.hairline
                        border.color: askField.activeFocus ? Theme.border : "transparent"

                        RowLayout {
                            id: askRow
                            anchors.fill: parent
                            anchors.leftMargin: Units.l
                            anchors.rightMargin: Units.xs
                            anchors.topMargin: 7
                            anchors.bottomMargin: 7
                            spacing: Units.s

                            Flickable {
                                id: askScroll
                                Layout.fillWidth: true
                                // One to four lines, then it scrolls.
                                implicitHeight: Math.min(askField.implicitHeight, askField.lineHeight * 4)
                                contentHeight: askField.implicitHeight
                                clip: true
                                interactive: contentHeight > height
                                TextEdit {
                                    id: askField
                                    objectName: "askField"
                                    readonly property real lineHeight: implicitHeight / Math.max(1, lineCount)
                                    width: askScroll.width
                                    text: panel.question
                                    onTextChanged: panel.question = text
                                    wrapMode: TextEdit.Wrap
                                    font: Typography.text
                                    color: Theme.primaryText
                                    selectByMouse: true
                                    selectionColor: Theme.accentSoftFill
                                    selectedTextColor: Theme.primaryText
                                    Keys.onReturnPressed: event => {
                                        if (event.modifiers & Qt.ShiftModifier) event.accepted = false
                                        else panel.ask()
                                    }
                                    Keys.onEnterPressed: panel.ask()
                                    Text {
                                        visible: askField.text.length === 0
                                        text: "Like \u201Cwhen is the deadline?\u201D"
                                        font: askField.font
                                        color: Theme.placeholder
                                    }
                                }
                            }
                            PlainPointerButtonStyle {
                                objectName: "askButton"
                                Layout.alignment: Qt.AlignVCenter
                                enabled: panel.canSend
                                Accessible.name: "Ask"
                                Controls.ToolTip.text: "Ask"
                                Controls.ToolTip.visible: hovered
                                Controls.ToolTip.delay: 600
                                onClicked: panel.ask()
                                contentItem: Rectangle {
                                    implicitWidth: 22
                                    implicitHeight: 22
                                    radius: 11
                                    color: panel.sendFilled ? Theme.ink : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, Theme.ink.a * 0.25)
                                    Icon {
                                        anchors.centerIn: parent
                                        name: panel.sendSymbol
                                        size: 10.5
                                        color: Theme.onInk
                                    }
                                }
                            }
                        }
                    }
                    TextEdit {
                        id: answer
                        objectName: "assistantAnswer"
                        Layout.fillWidth: true
                        Layout.topMargin: Units.xxxs
                        visible: panel.showsAnswer
                        text: panel.answerText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font: Typography.text
                        color: panel.answerIsPlaceholder ? Theme.tertiaryText : Theme.primaryText
                        selectionColor: Theme.accentSoftFill
                        selectedTextColor: Theme.primaryText
                        TextLineSpacing { document: answer.textDocument; spacing: 3 }
                    }
                }
            }
        }
    }
}
