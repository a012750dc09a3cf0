import QtQuick
import Quillmere

// The accent colour row's content: the ten named swatches, the system
// swatch and the custom button, with the current choice's name under them.
Column {
    id: accentPicker

    spacing: 5

    AccentPickerModel {
        id: picker
    }

    Row {
        anchors.right: parent.right
        spacing: 7

        Repeater {
            model: picker.swatches
            delegate: AccentSwatch {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                objectName: "accentSwatch-" + modelData.stored
                name: modelData.name
                fill: modelData.fill
                ringColor: modelData.ring
                isSelected: picker.selected === modelData.stored
                isSystem: modelData.isSystem
                rainbow: picker.systemRainbow
                onClicked: picker.select(modelData.stored)
            }
        }
        CustomAccentButton {
            anchors.verticalCenter: parent.verticalCenter
            isSelected: picker.isCustom
            customColor: picker.customColor
            rainbow: picker.customRainbow
        }
    }
    Text {
        objectName: "accentName"
        anchors.right: parent.right
        text: picker.name
        textFormat: Text.PlainText
        font: Typography.caption2
        color: Theme.tertiaryText
    }
}
