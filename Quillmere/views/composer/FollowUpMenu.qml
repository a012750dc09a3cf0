import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The follow-up menu: a reminder one day, three days or a week after
// sending if nobody replies; the bell fills in the accent while one is set.
PlainPointerButtonStyle {
    id: control

    required property ComposerViewModel composer
    readonly property alias menu: menu
    readonly property bool isSet: composer.followUp.length > 0

    objectName: "followUpMenu"
    implicitWidth: 28
    implicitHeight: Units.controlHeight
    focusPolicy: Qt.TabFocus
    Accessible.name: "Follow-up reminder"
    Controls.ToolTip.text: composer.followUpHelp
    Controls.ToolTip.visible: hovered && !menu.visible
    Controls.ToolTip.delay: 600
    onClicked: menu.toggleUnder(control, 4)

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.isSet ? "bell.fill" : "bell"
            size: 13.5
            color: control.isSet ? Theme.accent : Theme.secondaryText
        }
    }

    ComposerMenu {
        id: menu
        objectName: "followUpMenuItems"

        ComposerMenuItem {
            text: "Remind me if nobody replies"
            enabled: false
        }
        Instantiator {
            model: control.composer.followUpChoices
            delegate: ComposerMenuItem {
                required property var modelData
                text: modelData.title
                checkable: false
                checked: modelData.checked
                // Closed first: the choice makes the entries anew, and an entry
                // gone from the menu no longer closes it.
                onTriggered: {
                    menu.close()
                    control.composer.chooseFollowUp(modelData.value)
                }
            }
            onObjectAdded: (index, item) => { if (menu) menu.insertItem(index + 1, item) }
            onObjectRemoved: (index, item) => { if (menu) menu.removeItem(item) }
        }
        PopupMenuSeparator {
            visible: control.isSet
            height: visible ? implicitHeight : 0
        }
        ComposerMenuItem {
            objectName: "dontRemind"
            text: "Don't Remind Me"
            visible: control.isSet
            height: visible ? implicitHeight : 0
            onTriggered: {
                menu.close()
                control.composer.chooseFollowUp("")
            }
        }
    }
}
