import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// An item of the list pane's menus drawn in the theme's colours: a tick
// column for switches, the symbol when it has one, the title, and an arrow
// when it opens a submenu. A switch shows `isOn` and reports the value it
// was switched to, leaving the tick to follow `isOn`.
Controls.MenuItem {
    id: item

    property bool isSwitch: false
    property bool isOn: false
    property string symbol
    signal switched(bool on)

    checkable: isSwitch
    checked: isOn
    onTriggered: {
        if (!isSwitch) return
        const on = checked
        checked = Qt.binding(() => item.isOn)
        item.switched(on)
    }

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Units.controlHeight
    leftPadding: Units.l
    rightPadding: Units.l
    indicator: null
    arrow: Icon {
        x: item.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        visible: item.subMenu !== null
        name: "chevron.right"
        size: Units.iconXxs
        color: Theme.secondaryText
    }
    background: MenuHighlight {
        active: item.highlighted && item.enabled
    }
    contentItem: RowLayout {
        spacing: Units.s
        Item {
            visible: item.checkable
            implicitWidth: 12
            implicitHeight: 12
            Icon {
                anchors.centerIn: parent
                visible: item.checked
                name: "checkmark"
                size: Units.iconS
                color: Theme.primaryText
            }
        }
        Icon {
            visible: item.symbol.length > 0
            name: item.symbol
            size: Units.iconM
            color: item.enabled ? Theme.secondaryText : Theme.tertiaryText
        }
        Text {
            Layout.fillWidth: true
            text: item.text
            textFormat: Text.PlainText
            font: Typography.callout
            color: item.enabled ? Theme.primaryText : Theme.tertiaryText
            elide: Text.ElideRight
        }
        // Room for the submenu's arrow.
        Item {
            visible: item.subMenu !== null
            implicitWidth: 14
        }
    }
}
