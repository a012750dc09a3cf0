import QtQuick
import QtQuick.Layouts
import Quillmere

// One service the address step offers: its logo and name in a rounded tile,
// outlined in ink when selected and filled on hover otherwise. Tab reaches
// it; a click leaves the keyboard where it was (the step hands it to the
// address field), so Return stays the step's Continue.
PlainPointerButtonStyle {
    id: tile

    property string provider
    property string name
    property bool isSelected: false

    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: name
    Accessible.checked: isSelected
    Accessible.checkable: true

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: Units.radiusCard
            blur: 1
            strength: 0.03
            offsetY: 1
        }
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusCard
            color: !tile.isSelected && tile.hovered ? Theme.hoverFill : Theme.textBackground
            border.width: tile.isSelected ? 1.5 : 1
            border.color: tile.isSelected ? Theme.ink : Theme.separator
        }
    }
    contentItem: RowLayout {
        spacing: Units.m
        ProviderLogo {
            provider: tile.provider
            size: 18
        }
        Text {
            Layout.fillWidth: true
            text: tile.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Typography.label
            color: Theme.primaryText
        }
    }
    leftPadding: Units.l
    rightPadding: Units.l
}
