import QtQuick
import Quillmere

// The background of a menu item: a rounded accent wash inset from the menu's
// sides while the item is highlighted and enabled. Every menu item uses it.
Item {
    id: highlight

    property bool active: false

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: Units.xxs
        anchors.rightMargin: Units.xxs
        radius: Units.radiusSmall
        color: highlight.active ? Theme.accentFill : "transparent"
    }
}
