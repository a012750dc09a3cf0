import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The round symbol button of the question box (Ask, Stop): an ink circle,
// pale while disabled. The label is its tooltip and accessible name, also
// while disabled.
Item {
    id: round

    property string symbol
    property string label
    property bool isEnabled: true

    signal clicked()

    implicitWidth: 28
    implicitHeight: 28
    Controls.ToolTip.text: label
    Controls.ToolTip.visible: hover.hovered && label.length > 0
    Controls.ToolTip.delay: 600

    // On the enabled wrapper, so the tooltip shows over a disabled button.
    HoverHandler { id: hover }

    PlainPointerButtonStyle {
        objectName: "roundButton"
        anchors.fill: parent
        enabled: round.isEnabled
        Accessible.name: round.label
        onClicked: round.clicked()

        contentItem: Rectangle {
            readonly property color ink: Theme.ink
            radius: width / 2
            color: round.isEnabled ? ink : Qt.rgba(ink.r, ink.g, ink.b, ink.a * 0.25)

            Icon {
                anchors.centerIn: parent
                name: round.symbol
                size: Units.iconS
                color: Theme.onInk
            }
        }
    }
}
