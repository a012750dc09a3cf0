import QtQuick
import Quillmere

// The formatting commands as a row of icon buttons after a separator. A
// click leaves the keyboard in the editor, which keeps its selection and
// caret; Tab reaches each button, and its key acts on that selection. A
// button shows "on" where the editor says its command would take its style
// away (the caret in bold text, a selection all in a list).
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
        checked: row.editor !== null && row.editor.isBold
        Accessible.checkable: true
        symbol: "bold"; label: "Bold (Ctrl+B)"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.toggle(EditorController.BoldTrait)
    }
    IconButton {
        objectName: "italicButton"
        checked: row.editor !== null && row.editor.isItalic
        Accessible.checkable: true
        symbol: "italic"; label: "Italic (Ctrl+I)"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.toggle(EditorController.ItalicTrait)
    }
    IconButton {
        objectName: "underlineButton"
        checked: row.editor !== null && row.editor.isUnderlined
        Accessible.checkable: true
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
        checked: row.editor !== null && row.editor.isList
        Accessible.checkable: true
        symbol: "list.bullet"; label: "Bulleted list"; tint: Theme.secondaryText; size: 28
        focusPolicy: Qt.TabFocus
        onClicked: if (row.editor) row.editor.toggleList()
    }
}
