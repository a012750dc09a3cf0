import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A small menu of the composer's bottom bar. It never takes the focus, so
// the editor keeps its selection and caret while it is open.
Controls.Menu {
    focus: false
    padding: 5
    background: Rectangle {
        implicitWidth: 200
        color: Theme.textBackground
        border.width: 1
        border.color: Theme.separator
        radius: 8
    }
}
