import QtQuick
import Quillmere

// The warning above a message whose sender claims a name its address does
// not belong to. Positioners, not layouts: the wrapped detail's height
// follows the width without a layout pass in between.
Rectangle {
    id: banner

    property string detail

    objectName: "lookAlikeBanner"
    implicitHeight: texts.implicitHeight + 24
    radius: Units.radiusControl
    color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.1)
    border.width: Units.hairline
    border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.35)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: "This might not be who it says. " + detail

    Icon {
        id: shield
        x: 12
        y: 14
        name: "exclamationmark.shield.fill"
        size: 13
        color: Theme.warning
    }
    Column {
        id: texts
        x: shield.x + shield.width + 8
        y: 12
        width: banner.width - x - 12
        spacing: Units.xxxs
        Text {
            width: parent.width
            text: "This might not be who it says"
            font: Typography.textSemibold
            color: Theme.primaryText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
        Text {
            objectName: "lookAlikeDetail"
            width: parent.width
            text: banner.detail
            textFormat: Text.PlainText
            font: Typography.small
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
        }
    }
}
