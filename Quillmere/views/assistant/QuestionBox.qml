import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The question box of both pane states: a field that grows from one to six
// lines (then scrolls) bound to the assistant's draft, the "On this
// computer" line, and Ask or, while an answer is written, Stop. Return
// sends, Shift+Return starts a new line; a click anywhere on the box puts
// the keyboard in the field.
Item {
    id: box

    required property AssistantPaneModel pane
    readonly property bool fieldFocused: field.activeFocus

    implicitHeight: frame.height

    function focusField() { field.forceActiveFocus() }

    FontMetrics {
        id: metrics
        font: field.font
    }

    Shadow {
        anchors.fill: frame
        radius: Units.radiusBubble
        blur: 8
        strength: 0.05
        offsetY: 2
    }
    Rectangle {
        id: frame
        width: parent.width
        height: column.implicitHeight + 16 + 12
        radius: Units.radiusBubble
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: field.activeFocus ? Theme.border : Theme.separator

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: field.forceActiveFocus()
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: Units.s

            Controls.ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, metrics.lineSpacing),
                                                 6 * metrics.lineSpacing)
                contentWidth: availableWidth

                Controls.TextArea {
                    id: field
                    objectName: "questionField"
                    padding: 0
                    background: null
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    placeholderText: "Ask anything about your mail\u2026"
                    placeholderTextColor: Theme.placeholder
                    font: Typography.question
                    color: Theme.primaryText
                    selectionColor: Theme.accentFill
                    selectedTextColor: Theme.primaryText
                    text: box.pane.assistant ? box.pane.assistant.draft : ""
                    onTextChanged: if (box.pane.assistant && box.pane.assistant.draft !== text) box.pane.assistant.draft = text
                    // Tab goes on to Ask and the pane, as in every other
                    // field: a question has no use for a tab character.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && !(event.modifiers & Qt.ShiftModifier)) {
                            event.accepted = true
                            box.pane.send()
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.s
                Icon {
                    name: "lock.fill"
                    size: Units.iconXxs
                    color: Theme.tertiaryText
                }
                Text {
                    text: "On this computer"
                    font: Typography.meta
                    color: Theme.tertiaryText
                }
                Item { Layout.fillWidth: true }
                RoundButton {
                    objectName: box.pane.isAnswering ? "stopButton" : "askButton"
                    symbol: box.pane.isAnswering ? "stop.fill" : "arrow.up"
                    label: box.pane.isAnswering ? "Stop" : "Ask"
                    isEnabled: box.pane.isAnswering || box.pane.canAsk
                    onClicked: box.pane.isAnswering ? box.pane.stop() : box.pane.send()
                }
            }
        }
    }
}
