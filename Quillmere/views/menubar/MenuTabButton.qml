import QtQuick
import QtQuick.Layouts
import Quillmere

// A tab of the panel's People / Updates / All bar, with its unread count.
PlainPointerButtonStyle {
    id: button

    // {name, title, countText, selected} of the panel's tabs.
    required property var tab

    implicitHeight: Units.controlHeightSmall
    Accessible.name: tab.title
    Accessible.role: Accessible.PageTab
    Accessible.selected: tab.selected

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 0.5
            radius: Units.radiusRow
            color: "black"
            opacity: button.tab.selected ? 0.08 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusRow
            color: button.tab.selected ? Theme.textBackground : "transparent"
        }
        Row {
            anchors.centerIn: parent
            spacing: 5
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.tab.title
                textFormat: Text.PlainText
                font: button.tab.selected ? Typography.footnoteSemibold : Typography.footnoteMedium
                color: button.tab.selected ? Theme.primaryText : Theme.secondaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.tab.countText !== ""
                text: button.tab.countText
                textFormat: Text.PlainText
                font: Typography.badge
                color: button.tab.selected ? Theme.accentText : Theme.tertiaryText
            }
        }
    }
}
