import QtQuick
import QtQuick.Templates as T
import Quillmere

// The primary button: an accent (or, destructive, red) capsule with a gloss,
// a hover and press layer, and a shadow of its own colour.
T.Button {
    id: control

    property int size: ButtonSize.Regular
    property bool destructive: false
    // Whether to draw the hovered look; follows the pointer unless set.
    property bool hovering: hovered
    readonly property color fill: destructive ? Theme.dangerButton : Theme.accentButton

    hoverEnabled: true
    font: ButtonSize.font(size, Font.DemiBold)
    leftPadding: ButtonSize.padding(size)
    rightPadding: ButtonSize.padding(size)
    topPadding: 0
    bottomPadding: 0
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(ButtonSize.height(size), contentItem.implicitHeight)
    scale: down ? 0.97 : 1
    opacity: enabled ? 1 : 0.45
    Behavior on scale { NumberAnimation { duration: Motion.pressDuration; easing.type: Easing.OutQuad } }

    contentItem: Text {
        text: control.text
        font: control.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        // The capsule's corner, which the focus ring follows.
        readonly property real radius: height / 2
        Shadow {
            anchors.fill: parent
            radius: height / 2
            color: control.fill
            strength: control.down ? 0.10 : 0.28
            blur: control.down ? 1 : 4
            offsetY: control.down ? 0 : 2
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.fill
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.16) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.down ? Qt.rgba(0, 0, 0, 0.14) : control.hovering ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0)
            Behavior on color { ColorAnimation { duration: control.down ? Motion.pressDuration : Motion.hoverDuration; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, Theme.dark ? 0.14 : 0.22)
        }
    }

    PointerCursor { isEnabled: control.enabled }
}
