import QtQuick
import Quillmere

// One entry of a toolbar menu (a menu row): an item with its symbol, a
// section title or a divider, all in the menus' one look (PopupMenuItem). The
// menu shows a submenu's entry as the submenu itself.
PopupMenuItem {
    id: item

    required property var entry
    readonly property string kind: entry.kind

    objectName: "menuEntry:" + (entry.id || entry.title)
    text: kind === "separator" ? "" : entry.title
    icon.name: kind === "item" && entry.symbol ? entry.symbol : ""
    enabled: kind === "item"
    // A section title is the menus' small heading, a divider a hairline.
    font: kind === "header" ? Typography.sectionLabel : Typography.text
    implicitHeight: kind === "separator" ? 9 : Units.controlHeight

    Hairline {
        visible: item.kind === "separator"
        x: Units.m
        width: item.width - 2 * Units.m
        anchors.verticalCenter: parent.verticalCenter
    }
}
