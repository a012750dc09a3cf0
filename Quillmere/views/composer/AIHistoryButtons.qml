import QtQuick
import Quillmere

// Undo and redo between the versions the AI writer kept, in one capsule.
Rectangle {
    id: group

    required property AIWriterModel writer

    objectName: "aiHistoryButtons"
    implicitWidth: buttons.implicitWidth + 8
    implicitHeight: 40
    radius: height / 2
    color: Theme.hoverFill

    Row {
        id: buttons
        anchors.centerIn: parent
        IconButton {
            objectName: "aiUndoButton"
            symbol: "arrow.uturn.backward"
            label: "Undo AI change"
            tint: Theme.secondaryText
            size: 30
            focusPolicy: Qt.TabFocus
            enabled: group.writer.canUndo
            onClicked: group.writer.stepAIHistory(-1)
        }
        IconButton {
            objectName: "aiRedoButton"
            symbol: "arrow.uturn.forward"
            label: "Redo AI change"
            tint: Theme.secondaryText
            size: 30
            focusPolicy: Qt.TabFocus
            enabled: group.writer.canRedo
            onClicked: group.writer.stepAIHistory(1)
        }
    }
}
