import QtQuick
import QtQuick.Layouts
import Quillmere

// The request capsule (the wand, then the instruction field with its
// buttons, or while writing the status and Stop) and beside it, from the
// second version on, undo and redo.
RowLayout {
    id: requestRow

    required property ComposerViewModel composer
    readonly property AIWriterModel writer: composer.writer
    readonly property bool writing: composer.isWriting

    objectName: "aiRequestRow"
    spacing: Units.s

    Rectangle {
        id: capsule
        objectName: "aiRequestCapsule"
        Layout.fillWidth: true
        implicitHeight: 40
        radius: height / 2
        color: Theme.hoverFill

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: Units.xs
            spacing: Units.s

            Icon {
                objectName: "aiWand"
                name: "wand.and.sparkles"
                size: Units.iconM
                color: Theme.accent
                opacity: pulse.level
                Shimmer { id: pulse; active: requestRow.writing }
            }

            // While writing.
            Text {
                objectName: "aiStatus"
                Layout.fillWidth: true
                visible: requestRow.writing
                text: requestRow.writer.status
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.callout
                color: Theme.secondaryText
            }
            SecondaryButtonStyle {
                objectName: "aiStopButton"
                visible: requestRow.writing
                size: ButtonSize.Small
                text: "Stop"
                onClicked: requestRow.writer.stopAI()
            }

            // Otherwise.
            AIRequestField {
                id: field
                Layout.fillWidth: true
                visible: !requestRow.writing
                composer: requestRow.composer
            }
            PrimaryButtonStyle {
                id: action
                // The last title, kept while the button fades out.
                property string title
                objectName: "aiActionButton"
                visible: !requestRow.writing && opacity > 0
                opacity: requestRow.writer.actionTitle.length > 0 ? 1 : 0
                Behavior on opacity {
                    enabled: !Motion.reduced
                    NumberAnimation { duration: Motion.standardDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
                }
                size: ButtonSize.Small
                focusPolicy: Qt.TabFocus
                text: title
                onClicked: requestRow.writer.submitAIRequest()
                Connections {
                    target: requestRow.writer
                    function onBarChanged() { action.takeTitle() }
                }
                Component.onCompleted: takeTitle()
                function takeTitle() {
                    if (requestRow.writer.actionTitle.length > 0) title = requestRow.writer.actionTitle
                }
            }
            PolishButton {
                visible: !requestRow.writing && requestRow.writer.showsChangeTools
                onClicked: requestRow.writer.polishWithAI()
            }
            MoreWaysMenu {
                visible: !requestRow.writing && requestRow.writer.showsChangeTools
                writer: requestRow.writer
            }
        }

        // The outline, over the content: the accent while the field has the
        // cursor or the writer writes.
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: Units.hairline
            border.color: field.activeFocus || requestRow.writing
                          ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45) : "transparent"
            Behavior on border.color {
                enabled: !Motion.reduced
                ColorAnimation { duration: Motion.quickDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
            }
        }
    }

    AIHistoryButtons {
        visible: opacity > 0
        opacity: requestRow.writer.showsHistoryButtons ? 1 : 0
        Behavior on opacity {
            enabled: !Motion.reduced
            NumberAnimation { duration: Motion.standardDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }
        writer: requestRow.writer
    }
}
