import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The subscriptions view's own title bar: "Subscriptions", the number of
// senders below it, and Refresh.
Item {
    id: header

    property string subtitle
    signal refresh()

    implicitHeight: 52

    ColumnLayout {
        anchors.left: parent.left
        // Clear of the split view's sidebar button, drawn over this corner.
        anchors.leftMargin: 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "subscriptionsTitle"
            text: "Subscriptions"
            font: Typography.textSemibold
            color: Theme.primaryText
        }
        Text {
            objectName: "subscriptionsSubtitle"
            visible: header.subtitle.length > 0
            text: header.subtitle
            textFormat: Text.PlainText
            font: Typography.caption2
            color: Theme.tertiaryText
        }
    }

    IconButton {
        objectName: "subscriptionsRefresh"
        anchors.right: parent.right
        anchors.rightMargin: Units.l
        anchors.verticalCenter: parent.verticalCenter
        symbol: "arrow.clockwise"
        label: "Refresh"
        Controls.ToolTip.text: "Look again for newsletters and lists"
        onClicked: header.refresh()
    }
}
