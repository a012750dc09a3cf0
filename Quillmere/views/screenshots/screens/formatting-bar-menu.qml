import QtQuick
import Quillmere

// The compact formatting menu, open.
Rectangle {
    id: screen
    color: Theme.windowBackground
    width: 300
    height: 240

    function prepare() {
        bar.children[1].clicked()
    }

    EditorController { id: controller }

    FormattingBar {
        id: bar
        x: 24
        y: 24
        width: 60
        height: Units.controlHeight
        editor: controller
    }
}
