import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// "Later": the quick send-later choices and "Choose Date and Time…", which
// opens the schedule panel under the button.
GhostButtonStyle {
    id: control

    required property ComposerViewModel composer
    readonly property alias menu: menu
    readonly property alias panel: panel

    objectName: "laterMenu"
    text: "Later"
    implicitHeight: 32
    leftPadding: Units.m
    rightPadding: Units.m
    Accessible.name: "Later"
    Controls.ToolTip.text: "Send later"
    Controls.ToolTip.visible: hovered && !menu.visible && !panel.visible
    Controls.ToolTip.delay: 600
    onClicked: menu.toggleUnder(control, 4)

    contentItem: Row {
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "clock"
            size: 12.5
            color: control.hovering ? Theme.primaryText : Theme.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: Typography.label
            color: control.hovering ? Theme.primaryText : Theme.secondaryText
        }
    }

    ComposerMenu {
        id: menu
        objectName: "laterMenuItems"

        Instantiator {
            model: control.composer.laterChoices
            delegate: ComposerMenuItem {
                required property var modelData
                text: modelData.title
                onTriggered: control.composer.sendLater(modelData.value)
            }
            onObjectAdded: (index, item) => { if (menu) menu.insertItem(index, item) }
            onObjectRemoved: (index, item) => { if (menu) menu.removeItem(item) }
        }
        PopupMenuSeparator {}
        ComposerMenuItem {
            objectName: "chooseSendTime"
            text: "Choose Date and Time\u2026"
            onTriggered: control.composer.chooseSendTime()
        }
    }

    Controls.Popup {
        id: panel
        objectName: "schedulePopup"
        y: control.height + 6
        // 280, or wider when the moment and the buttons need it.
        width: Math.max(280, Math.ceil(schedule.footerWidth) + 32)
        padding: Units.xl
        // Kept inside the window: under a composer at the window's foot it
        // moves up over the bar rather than out of sight.
        margins: Units.s
        focus: true
        visible: control.composer.showsSchedulePicker
        closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutsideParent
        onClosed: control.composer.showsSchedulePicker = false
        background: PopupSurface {
            radius: Units.radiusCard
        }
        contentItem: SchedulePanel {
            id: schedule
            composer: control.composer
        }
    }
}
