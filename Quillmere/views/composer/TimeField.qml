import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A two-digit stepper of the send-later panel (hours or minutes): the
// arrow keys, the wheel or its buttons change it; it wraps at its ends.
Controls.SpinBox {
    id: field

    editable: false
    wrap: true
    focusPolicy: Qt.NoFocus
    implicitWidth: 72
    font: Typography.meta
    textFromValue: (value) => (value < 10 ? "0" : "") + value
}
