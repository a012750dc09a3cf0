import QtQml
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quillmere

// The menu at the top of the sidebar that narrows every list to one
// account: the mark, the chosen account's name and a chevron.
PlainPointerButtonStyle {
    id: picker

    required property SidebarModel sidebar

    objectName: "accountPicker"
    Accessible.name: sidebar.pickerTitle
    Controls.ToolTip.text: "Choose which accounts to show"
    Controls.ToolTip.visible: hovered && !menu.visible
    Controls.ToolTip.delay: 600
    onClicked: menu.popup(picker, 0, picker.height)

    contentItem: RowLayout {
        spacing: Units.s
        AppMark { size: 22 }
        Text {
            objectName: "accountPickerTitle"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: picker.sidebar.pickerTitle
            textFormat: Text.PlainText
            font: Typography.subheadlineSemibold
            color: Theme.primaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Icon {
            name: "chevron.up.chevron.down"
            size: 9
            color: Theme.tertiaryText
        }
    }

    PopupMenu {
        id: menu
        objectName: "accountPickerMenu"

        Instantiator {
            model: picker.sidebar.accountChoices
            delegate: PopupMenuItem {
                required property var modelData
                text: modelData.title
                onTriggered: picker.sidebar.chooseAccount(modelData.id)
            }
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
        PopupMenuSeparator {}
        PopupMenuItem {
            text: "Add Account\u2026"
            onTriggered: picker.sidebar.addAccount()
        }
        PopupMenuItem {
            text: "Settings\u2026"
            onTriggered: picker.sidebar.settingsRequested()
        }
    }
}
