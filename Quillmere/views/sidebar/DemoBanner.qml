import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// Above the sidebar's footer in demo mode: the mail is sample mail, with a
// button that connects a real account.
Rectangle {
    id: banner

    signal connectClicked()

    objectName: "demoBanner"
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 12
    radius: Units.radiusCard
    color: Theme.hoverFill

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.xs
        spacing: Units.s

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 1
            Text {
                Layout.fillWidth: true
                text: "Sample mail"
                font: Typography.smallSemibold
                color: Theme.primaryText
                elide: Text.ElideRight
            }
            // Its point is the whole sentence: in a narrow sidebar it takes a
            // second line rather than an ellipsis, and its last two words
            // keep together there, so that none stands alone.
            Text {
                Layout.fillWidth: true
                text: "Nothing here is\u00A0real"
                Accessible.name: "Nothing here is real"
                font: Typography.caption
                color: Theme.tertiaryText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
            }
        }
        PrimaryButtonStyle {
            objectName: "demoConnect"
            text: "Connect"
            size: ButtonSize.Small
            Controls.ToolTip.text: "Connect a real account"
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.delay: 600
            onClicked: banner.connectClicked()
        }
    }
}
