import QtQuick
import Quillmere

// The formatting commands as a row of icon buttons after a separator. A
// click leaves the keyboard in the editor, which keeps its selection and
// caret; Tab reaches each button, and its key acts on that selection.
Row {
    id: row

    property EditorController editor

    spacing: 0

    Item {
        width: 5
        height: 28
        Rectangle {
            anchors.centerIn: parent
            width: Units.hairline
            height: 16
            color: Theme.separator
        }
    }
    IconButton {
        objectName: "boldButton"
        symbol: "bold"; label: "Bold (Ctrl+B)"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.toggle(EditorController.BoldTrait)
    }
    IconButton {
        objectName: "italicButton"
        symbol: "italic"; label: "Italic (Ctrl+I)"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.toggle(EditorController.ItalicTrait)
    }
    IconButton {
        objectName: "underlineButton"
        symbol: "underline"; label: "Underline (Ctrl+U)"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.toggleUnderline()
    }
    IconButton {
        objectName: "linkButton"
        symbol: "link"; label: "Add link"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.requestLink()
    }
    IconButton {
        objectName: "listButton"
        symbol: "list.bullet"; label: "Bulleted list"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.toggleList()
    }
}
