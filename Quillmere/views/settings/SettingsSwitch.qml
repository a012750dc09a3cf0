import QtQuick
import Quillmere

// A row with an on/off switch in the window's tint; `toggled` tells of the
// user's change, after which `checked` follows the value it is bound to.
SettingsRow {
    id: row

    property bool checked: false
    signal toggled(bool on)

    SettingsSwitchControl {
        objectName: "switch"
        boundChecked: row.checked
        Accessible.name: row.label
        onUserToggled: on => row.toggled(on)
    }
}
