import QtQuick
import QtQuick.Controls
import Quillmere

// A row with a drop-down picker: `options` are maps with a "title"; the
// row shows `currentIndex` and tells of the user's choice. The button is
// as wide as its widest option; its list is the menus' (PickerPopup).
SettingsRow {
    id: picker

    property var options: []
    property int currentIndex: 0
    signal activated(int index)

    ComboBox {
        id: control
        objectName: "picker"
        model: picker.options
        textRole: "title"
        currentIndex: picker.currentIndex
        font: Typography.text
        implicitWidth: Math.max(90, widestTitle + leftPadding + rightPadding)
        leftPadding: Units.m
        rightPadding: 28
        implicitHeight: Units.controlHeightSmall
        hoverEnabled: true
        Accessible.name: picker.label
        onActivated: index => picker.activated(index)

        background: Rectangle {
            radius: Units.radiusChip
            color: control.down ? Theme.hoverFill : Theme.textBackground
            border.width: 0.5
            border.color: Theme.border
        }
        contentItem: Text {
            text: control.displayText
            font: control.font
            color: Theme.primaryText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: Icon {
            x: control.width - width - 9
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: Units.iconXs
            color: Theme.secondaryText
        }
        delegate: PickerChoice {
            comboBox: control
        }
        popup: PickerPopup {
            comboBox: control
            widestChoice: control.widestTitle
        }
        PointerCursor {}

        // The width of the longest title, so that none is cut short.
        readonly property real widestTitle: {
            let widest = 0
            for (let i = 0; i < picker.options.length; ++i)
                widest = Math.max(widest, metrics.advanceWidth(picker.options[i].title))
            return Math.ceil(widest)
        }
        FontMetrics {
            id: metrics
            font: control.font
        }
    }
}
