import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The code card's copy button: the primary look for a fresh code, the
// secondary one for a code that has probably expired.
Item {
    id: style

    property bool isOld
    property string text
    property string help
    signal clicked()

    implicitWidth: isOld ? secondary.implicitWidth : primary.implicitWidth
    implicitHeight: isOld ? secondary.implicitHeight : primary.implicitHeight

    PrimaryButtonStyle {
        id: primary
        objectName: "copyCodePrimary"
        anchors.fill: parent
        visible: !style.isOld
        text: style.text
        Accessible.description: style.help
        onClicked: style.clicked()
        Controls.ToolTip.text: style.help
        Controls.ToolTip.visible: hovered
        Controls.ToolTip.delay: 600
    }
    SecondaryButtonStyle {
        id: secondary
        objectName: "copyCodeSecondary"
        anchors.fill: parent
        visible: style.isOld
        text: style.text
        Accessible.description: style.help
        onClicked: style.clicked()
        Controls.ToolTip.text: style.help
        Controls.ToolTip.visible: hovered
        Controls.ToolTip.delay: 600
    }
}
