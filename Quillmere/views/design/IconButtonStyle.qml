import QtQuick
import QtQuick.Templates as T
import Quillmere

// A button around a symbol: the caller's content draws in `labelColor`.
// A button whose style is on where it acts (Bold on bold text) is
// `checked`: the accent on a soft accent fill.
T.Button {
    id: control

    property color tint: Theme.secondaryText
    property bool hovering: hovered
    // A secondary-text tint turns primary while hovered.
    readonly property color labelColor: checked ? Theme.accent
                                        : hovering && Qt.colorEqual(tint, Theme.secondaryText) ? Theme.primaryText : tint

    hoverEnabled: true
    padding: 0
    scale: down ? 0.94 : 1
    opacity: enabled ? 1 : 0.35
    Behavior on scale { NumberAnimation { duration: Motion.pressDuration; easing.type: Easing.OutQuad } }

    background: Rectangle {
        radius: Units.radiusChip
        color: control.down ? Theme.accentFill : control.checked ? Theme.accentSoftFill
               : control.hovering ? Theme.subtleFill : "transparent"
    }

    PointerCursor { isEnabled: control.enabled }
}
