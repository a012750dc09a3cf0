import QtQuick
import QtQuick.Templates as T
import Quillmere

// A row with an on/off switch in the window's tint; `toggled` tells of the
// user's change, after which `checked` follows the value it is bound to.
SettingsRow {
    id: row

    property bool checked: false
    signal toggled(bool on)

    T.Switch {
        id: control
        objectName: "switch"
        implicitWidth: 34
        implicitHeight: 20
        checked: row.checked
        hoverEnabled: true
        Accessible.name: row.label
        onToggled: {
            row.toggled(checked)
            // The value may have been refused: show what is bound again.
            checked = Qt.binding(() => row.checked)
        }

        indicator: Rectangle {
            width: control.width
            height: control.height
            radius: height / 2
            color: control.checked ? control.palette.highlight : Theme.strongFill
            border.width: control.checked ? 0 : 0.5
            border.color: Theme.hairline
            Behavior on color { ColorAnimation { duration: Motion.hoverDuration } }

            Rectangle {
                x: control.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: parent.height - 4
                height: width
                radius: width / 2
                color: "white"
                border.width: 0.5
                border.color: Qt.rgba(0, 0, 0, 0.12)
                Behavior on x { NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.OutQuad } }
            }
        }
        PointerCursor {}
    }
}
