import QtQuick
import QtQuick.Templates as T
import Quillmere

// A two-digit stepper field of the send-later panel (hours or minutes): the
// number in a rounded box like the app's fields, with a small up and down
// stepper at its trailing edge. Up and Down (it takes Tab), the wheel or
// the stepper change it; it wraps at its ends.
T.SpinBox {
    id: field

    editable: false
    wrap: true
    focusPolicy: Qt.TabFocus
    implicitWidth: 64
    implicitHeight: Units.controlHeightSmall
    leftPadding: Units.m
    rightPadding: 22
    font: Typography.meta
    textFromValue: (value) => (value < 10 ? "0" : "") + value
    // The spin box makes its content a Tab stop of its own, for typing; this
    // field takes no typing, so the field itself is its one stop.
    Component.onCompleted: contentItem.activeFocusOnTab = false

    contentItem: Text {
        text: field.textFromValue(field.value, field.locale)
        font: field.font
        color: Theme.primaryText
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }
    up.indicator: Item {
        x: field.width - width - 3
        y: 3
        implicitWidth: 16
        implicitHeight: (field.height - 6) / 2
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusTiny
            color: field.up.pressed ? Theme.subtleFill : field.up.hovered ? Theme.hoverFill : "transparent"
        }
        Icon {
            anchors.centerIn: parent
            name: "chevron.up"
            size: 9
            color: Theme.secondaryText
        }
    }
    down.indicator: Item {
        x: field.width - width - 3
        y: field.height / 2
        implicitWidth: 16
        implicitHeight: (field.height - 6) / 2
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusTiny
            color: field.down.pressed ? Theme.subtleFill : field.down.hovered ? Theme.hoverFill : "transparent"
        }
        Icon {
            anchors.centerIn: parent
            name: "chevron.down"
            size: 9
            color: Theme.secondaryText
        }
    }
    background: Rectangle {
        radius: Units.radiusChip
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: Theme.border
    }
}
