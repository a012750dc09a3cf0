import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The From menu: a flat label (the account's logo when it exists, the
// sending address, the up-down chevrons) that opens one item per sending
// address of every account, "name  address", the one in use ticked.
PlainPointerButtonStyle {
    id: picker

    required property ComposerViewModel composer
    readonly property alias menu: menu

    objectName: "fromPicker"
    Accessible.name: "Send from"
    Controls.ToolTip.text: "Send from"
    Controls.ToolTip.visible: hovered && !menu.visible
    Controls.ToolTip.delay: 600
    onClicked: menu.toggleUnder(picker, 4)

    contentItem: Row {
        spacing: Units.xs
        ProviderLogo {
            anchors.verticalCenter: parent.verticalCenter
            visible: picker.composer.fromShowsLogo
            provider: picker.composer.fromProvider
            size: 14
        }
        Text {
            objectName: "fromLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: picker.composer.fromLabel
            textFormat: Text.PlainText
            font: Typography.callout
            color: Theme.primaryText
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.up.chevron.down"
            size: 8.5
            color: Theme.tertiaryText
        }
    }

    PopupMenu {
        id: menu
        objectName: "fromMenu"
        font: Typography.body
        // As wide as its longest item: addresses are never cut short.
        property real widest: 200
        width: widest

        Instantiator {
            model: picker.composer.fromItems
            delegate: PopupMenuItem {
                id: entry
                required property var modelData
                text: modelData.title
                font: Typography.body
                checkable: true
                checked: modelData.isCurrent
                // The menu may go first when the view is torn down.
                onImplicitWidthChanged: if (menu) menu.widest = Math.max(menu.widest, implicitWidth)
                onTriggered: picker.composer.selectFrom(modelData.accountID, modelData.address)
            }
            onObjectAdded: (index, item) => {
                menu.insertItem(index, item)
                menu.widest = Math.max(menu.widest, item.implicitWidth)
            }
            onObjectRemoved: (index, item) => { if (menu) menu.removeItem(item) }
        }
    }
}
