import QtQuick
import Quillmere

// One question of the transcript: a bubble at the trailing edge that wraps
// long questions and never comes closer than 120 points to the leading edge.
Item {
    id: bubble

    property string text

    implicitHeight: box.height

    Rectangle {
        id: box
        anchors.right: parent.right
        width: Math.min(question.implicitWidth, bubble.width - 120 - 28) + 28
        height: question.height + 18
        radius: Units.radiusBubble
        color: Theme.hoverFill

        TextEdit {
            id: question
            x: 14
            y: 9
            width: box.width - 28
            // Given once the edit is complete: given as it is made, the
            // question is laid out twice more while the edit completes.
            text: complete ? bubble.text : ""
            property bool complete: false
            Component.onCompleted: complete = true
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Typography.subheadline
            color: Theme.primaryText
            selectionColor: Theme.accentFill
            selectedTextColor: Theme.primaryText
        }
    }
}
