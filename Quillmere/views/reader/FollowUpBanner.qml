import QtQuick
import QtQuick.Layouts
import Quillmere

// The conversation's pending follow-up reminder, with a button that cancels it.
Rectangle {
    id: banner

    property string text
    property string symbol: "bell.fill"
    signal cancel()

    objectName: "followUpBanner"
    implicitHeight: 38
    radius: Units.radiusControl
    color: Theme.accentSoftFill

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.xxs
        spacing: Units.s

        Icon {
            name: banner.symbol
            size: Units.iconS
            color: Theme.accent
        }
        Text {
            objectName: "followUpText"
            Layout.fillWidth: true
            text: banner.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Typography.text
            color: Theme.secondaryText
        }
        GhostButtonStyle {
            objectName: "cancelReminder"
            text: "Cancel Reminder"
            size: ButtonSize.Small
            color: Theme.secondaryText
            onClicked: banner.cancel()
        }
    }
}
