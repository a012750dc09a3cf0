import QtQuick
import QtQuick.Layouts
import Quillmere

// Above an HTML body whose remote images are blocked: why, and the button
// that loads them for this message only.
Rectangle {
    id: banner

    signal load()

    objectName: "remoteImagesBanner"
    implicitHeight: 38
    radius: Units.radiusControl
    color: Theme.hoverFill

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.xs
        spacing: Units.s
        Icon {
            name: "eye.slash"
            size: Units.iconS
            color: Theme.tertiaryText
        }
        Text {
            Layout.fillWidth: true
            text: "Remote images are off, so the sender can't tell you opened this."
            font: Typography.small
            color: Theme.secondaryText
            elide: Text.ElideRight
        }
        Item { Layout.minimumWidth: 8 }
        SecondaryButtonStyle {
            objectName: "loadImagesButton"
            size: ButtonSize.Small
            text: "Load images"
            onClicked: banner.load()
        }
    }
}
