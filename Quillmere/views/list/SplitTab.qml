import QtQuick
import QtQuick.Layouts
import Quillmere

// One tab of the inbox split: the title and, from 1 on, its unread count,
// 28 points high on a rounded shape tinted with the accent when selected
// and faintly while hovered.
PlainPointerButtonStyle {
    id: tab

    property string title
    property int count
    property bool isSelected
    property string accessibleName

    objectName: "splitTab"
    // A click leaves the keyboard with the list, whose keys act on it.
    focusPolicy: Qt.TabFocus
    implicitHeight: Units.controlHeight
    leftPadding: Units.s
    rightPadding: Units.s
    Accessible.role: Accessible.PageTab
    Accessible.name: accessibleName
    Accessible.selected: isSelected

    background: Rectangle {
        radius: Units.radiusRow
        color: tab.isSelected ? Theme.accentFill : tab.hovered ? Theme.subtleFill : "transparent"
    }
    contentItem: RowLayout {
        spacing: Units.xs
        Text {
            text: tab.title
            textFormat: Text.PlainText
            font: Typography.label
            color: tab.isSelected ? Theme.primaryText : Theme.tertiaryText
        }
        Text {
            visible: tab.count >= 1
            text: tab.count
            textFormat: Text.PlainText
            font: Typography.meta
            color: Theme.tertiaryText
        }
    }
}
