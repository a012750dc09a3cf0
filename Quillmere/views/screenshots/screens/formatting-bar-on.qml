import QtQuick
import Quillmere

// The formatting buttons over a body whose caret stands in bold italic
// text: Bold and Italic show "on", the others "off".
Rectangle {
    id: screen
    color: Theme.textBackground
    width: 360
    height: 120

    function prepare() {
        const c = editor.controller
        c.body = "Doors open at seven"
        editor.textArea.select(14, 19)
        c.toggleBold()
        c.toggleItalic()
        editor.textArea.select(17, 17)
    }

    MessageEditor {
        id: editor
        x: 12
        y: 12
        width: parent.width - 24
        height: 48
    }
    FormattingButtons {
        x: 12
        y: 72
        editor: editor.controller
    }
}
