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
    radius: 8
    color: Theme.accentSoftFill

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8

        Icon {
            name: banner.symbol
            size: 12
            color: Theme.accent
        }
        Text {
            objectName: "followUpText"
            Layout.fillWidth: true
            text: banner.text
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
