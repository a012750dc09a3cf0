import QtQuick
import QtQuick.Templates as T
import Quillmere

// One choice of a picker's list, drawn as a checkable menu item
// (PopupMenuItem): the tick on the current choice, the title in the theme's
// text colour, the shared highlight. Set as a picker's delegate:
//   delegate: PickerChoice { comboBox: control }
T.ItemDelegate {
    id: choice

    property T.ComboBox comboBox
    required property int index
    required property var modelData

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: Math.max(160, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Units.controlHeight
    leftPadding: 30
    rightPadding: 14
    font: comboBox !== null ? comboBox.font : Typography.text
    highlighted: comboBox !== null && comboBox.highlightedIndex === index
    hoverEnabled: true

    indicator: Icon {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: choice.comboBox !== null && choice.comboBox.currentIndex === choice.index
        name: "checkmark"
        size: Units.iconS
        color: Theme.primaryText
    }
    contentItem: Text {
        text: choice.comboBox !== null && choice.comboBox.textRole ? choice.modelData[choice.comboBox.textRole] : choice.modelData
        textFormat: Text.PlainText
        font: choice.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: choice.enabled ? Theme.primaryText : Theme.tertiaryText
    }
    background: MenuHighlight {
        active: choice.highlighted && choice.enabled
    }
}
