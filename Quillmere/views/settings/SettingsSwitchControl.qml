import QtQuick
import QtQuick.Templates as T
import Quillmere

// The settings' on/off switch in the window's tint, without a label.
// `userToggled` tells of the user's change, after which `checked` follows
// the value it is bound to again (the change may have been refused).
T.Switch {
    id: control

    signal userToggled(bool on)

    implicitWidth: 34
    implicitHeight: 20
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    onToggled: {
        control.userToggled(checked)
        checked = Qt.binding(() => control.boundChecked)
    }
    // What `checked` was bound to; set by the owner instead of `checked`.
    property bool boundChecked: false
    checked: boundChecked

    indicator: Rectangle {
        width: control.width
        height: control.height
        radius: height / 2
        // Off is a clear grey track, not a faint one that reads as disabled.
        color: control.checked ? control.palette.highlight : Theme.border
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
            border.color: Qt.rgba(0, 0, 0, 0.2)
            Behavior on x { NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.OutQuad } }
        }
    }
    PointerCursor {}
}
