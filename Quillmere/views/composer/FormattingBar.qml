import QtQuick
import Quillmere

// The formatting controls of the composer's bottom bar, in the first form
// that fits the width the bar gives them: the icon row, else the compact
// "Formatting" menu, else nothing. Chosen again on every resize.
Item {
    id: bar

    // The composer's editor; every control does nothing without one.
    property EditorController editor
    // The width offered; its own, unless a row that places it says.
    property real room: width
    // 0 the icon row, 1 the compact menu, 2 nothing.
    readonly property int form: room >= buttons.implicitWidth ? 0 : room >= menu.implicitWidth ? 1 : 2

    // The form's own width.
    implicitWidth: form === 0 ? buttons.implicitWidth : form === 1 ? menu.implicitWidth : 0
    implicitHeight: buttons.implicitHeight

    FormattingButtons {
        id: buttons
        objectName: "formattingButtons"
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.form === 0
        editor: bar.editor
    }
    FormattingMenu {
        id: menu
        objectName: "formattingMenu"
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.form === 1
        editor: bar.editor
    }
}
