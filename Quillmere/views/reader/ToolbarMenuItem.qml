import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// One entry of a toolbar menu (a menu row): an item with its
// symbol, a section title or a divider. The menu shows a submenu's entry as
// the submenu itself.
Controls.MenuItem {
    id: item

    required property var entry
    readonly property string kind: entry.kind

    objectName: "menuEntry:" + (entry.id || entry.title)
    text: entry.title
    enabled: kind === "item"
    height: kind === "separator" ? 9 : implicitHeight
    leftPadding: Units.l
    rightPadding: Units.l

    background: MenuHighlight {
        active: item.highlighted && item.enabled
    }
    contentItem: Item {
        implicitHeight: item.kind === "separator" ? 1 : row.implicitHeight
        Hairline {
            visible: item.kind === "separator"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
        }
        RowLayout {
            id: row
            visible: item.kind === "item" || item.kind === "header"
            width: parent.width
            spacing: Units.s
            Icon {
                visible: item.entry.symbol.length > 0
                name: item.entry.symbol
                size: Units.iconM
                color: Theme.secondaryText
            }
            Text {
                Layout.fillWidth: true
                text: item.entry.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: item.kind === "header" ? Typography.sectionLabel : Typography.callout
                color: item.kind === "header" ? Theme.tertiaryText : Theme.primaryText
            }
        }
    }
}
