import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A sign-in code that copies itself when pressed: the code in monospaced
// figures and a copy symbol that turns into a check for 1.6 seconds.
PlainPointerButtonStyle {
    id: pill

    property alias code: state.code
    readonly property alias copied: state.copied
    // Runs on every press, before the copied look.
    signal copy()

    // The copied look without copying (the screens).
    function showCopied() { state.press() }

    objectName: "codePill"
    implicitHeight: 20
    leftPadding: 7
    rightPadding: 7
    Accessible.name: state.accessibleLabel
    Controls.ToolTip.text: state.help
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600

    CodePillState { id: state }

    onClicked: {
        pill.copy()
        state.press()
    }

    background: Rectangle {
        radius: Units.radiusSmall
        color: pill.hovered ? Theme.accentFill : Theme.accentSoftFill
    }
    contentItem: Row {
        spacing: Units.xs
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.code
            textFormat: Text.PlainText
            // Letter tracking of 0.6 points.
            font: {
                const tracked = Typography.monospaced(12.5, Font.DemiBold)
                tracked.letterSpacing = 0.6
                return tracked
            }
            color: Theme.accentText
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: state.copied ? "checkmark" : "doc.on.doc"
            size: Units.iconXxs
            color: Theme.accentText
        }
    }
}
