import QtQuick
import QtQuick.Templates as T
import Quillmere

// The ghost button: coloured text that gains a faint fill when hovered and
// the accent fill when pressed.
T.Button {
    id: control

    property int size: ButtonSize.Regular
    property color color: Theme.secondaryText
    property bool hovering: hovered

    hoverEnabled: true
    font: ButtonSize.font(size)
    leftPadding: ButtonSize.ghostPadding(size)
    rightPadding: ButtonSize.ghostPadding(size)
    topPadding: 0
    bottomPadding: 0
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(ButtonSize.height(size), contentItem.implicitHeight)
    opacity: enabled ? 1 : 0.4

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.hovering ? Theme.primaryText : control.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: Units.radiusControl
        color: control.down ? Theme.accentFill : control.hovering ? Theme.subtleFill : "transparent"
    }

    PointerCursor { isEnabled: control.enabled }
}
