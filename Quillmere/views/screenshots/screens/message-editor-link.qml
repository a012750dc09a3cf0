import QtQuick
import Quillmere

// The "Add a link" dialog over the editor, an address being typed.
Rectangle {
    id: screen
    color: Theme.textBackground
    width: 640
    height: 340

    function prepare() {
        const c = editor.controller
        c.body = "The agenda is in the shared folder."
        editor.textArea.select(17, 34)
        c.requestLink()
        editor.linkDialog.address = "example.com/agenda"
    }

    MessageEditor {
        id: editor
        anchors.fill: parent
    }
}
