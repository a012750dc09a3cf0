import QtQuick
import Quillmere

// Grey lines standing for message text not yet loaded, pulsing gently; one
// element for accessibility.
Column {
    id: skeleton

    spacing: Units.m
    opacity: pulse.level
    Accessible.role: Accessible.StaticText
    Accessible.name: "Loading message"

    Repeater {
        model: [0.92, 0.78, 0.85, 0.6, 0.88, 0.4]
        Rectangle {
            required property real modelData
            width: skeleton.width * modelData
            height: 11
            radius: Units.radiusTiny
            color: Theme.hoverFill
            Accessible.ignored: true
        }
    }

    Shimmer {
        id: pulse
        active: skeleton.visible
    }
}
