import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmere

// The application's own pop-up picker, drawn like FieldStyle's text field:
// a rounded box with a 1-point outline, the choice and a chevron, and a
// list of choices in the theme's colours (light or dark).
T.ComboBox {
    id: picker

    implicitWidth: 240
    implicitHeight: Units.controlHeight
    leftPadding: Units.m
    rightPadding: 30
    font: Typography.text

    contentItem: Text {
        text: picker.displayText
        font: picker.font
        color: picker.enabled ? Theme.primaryText : Theme.tertiaryText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Icon {
        name: "chevron.down"
        size: Units.iconS
        color: Theme.secondaryText
        x: picker.width - width - 10
        y: (picker.height - height) / 2
    }

    background: Rectangle {
        radius: Units.radiusRow
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: picker.visualFocus ? Theme.accent : Theme.border
    }

    delegate: PickerChoice {
        comboBox: picker
    }
    popup: PickerPopup {
        comboBox: picker
    }
}
