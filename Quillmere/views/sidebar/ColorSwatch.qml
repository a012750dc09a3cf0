import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// One colour of the folder sheet: a filled circle, or for "no colour" an
// outline crossed by a slanted bar; the chosen one carries a ring. Tab
// reaches it; a click leaves the keyboard where it was (the sheet hands it
// to the name field), so Return stays the sheet's Create.
PlainPointerButtonStyle {
    id: swatch

    // A folder colour's raw value, "" for no colour.
    property string colorName
    property string title
    property bool isChosen: false

    padding: Units.xxxs
    focusPolicy: Qt.TabFocus
    Accessible.name: title
    Controls.ToolTip.text: title
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600

    contentItem: Item {
        implicitWidth: 14
        implicitHeight: 14
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: swatch.colorName.length > 0 ? Theme.folderColor(swatch.colorName, Theme.dark) : "transparent"
            border.width: swatch.colorName.length > 0 ? 0 : 1
            border.color: Theme.border
        }
        Rectangle {
            visible: swatch.colorName.length === 0
            anchors.centerIn: parent
            width: Units.hairline
            height: 12
            rotation: 45
            color: Theme.tertiaryText
        }
        Rectangle {
            objectName: "swatchRing"
            visible: swatch.isChosen
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.5)
        }
    }
}
