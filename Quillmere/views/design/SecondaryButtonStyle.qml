import QtQuick
import QtQuick.Templates as T
import Quillmere

// The secondary button: a neutral capsule with a hairline outline; a
// destructive one has red text on the same capsule.
T.Button {
    id: control

    property int size: ButtonSize.Regular
    property bool destructive: false
    property bool hovering: hovered

    hoverEnabled: true
    font: ButtonSize.font(size)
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
        color: control.destructive ? Theme.danger : Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        // The capsule's corner, which the focus ring follows.
        readonly property real radius: height / 2
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.strongFill
        }
        Rectangle {
            readonly property color subtle: Theme.subtleFill
            anchors.fill: parent
            radius: height / 2
            color: control.down ? Qt.rgba(subtle.r, subtle.g, subtle.b, Math.min(1, subtle.a * 2))
                                : control.hovering ? subtle : "transparent"
            Behavior on color { ColorAnimation { duration: control.down ? Motion.pressDuration : Motion.hoverDuration; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.down ? Theme.subtleFill : "transparent"
        }
    }

    // The outline is drawn over the label.
    Rectangle {
        anchors.fill: parent
        z: 1
        radius: height / 2
        color: "transparent"
        border.width: 0.5
        border.color: Theme.hairline
    }

    PointerCursor { isEnabled: control.enabled }
}
