import QtQuick
import QtQuick.Templates as T
import Quillmere

// The application's own text field: a rounded box with a 1-point outline and
// a 3-point ring around it while focused (accent) or invalid (red).
T.TextField {
    id: field

    // The focus the look shows; follows the keyboard focus unless set.
    property bool isFocused: activeFocus
    property bool isInvalid: false
    // The ring also outlined in the accent while focused, as a toolbar's
    // search field shows its focus among the bar's own rings.
    property bool outlinesFocus: false
    property real fieldHeight: 32

    implicitWidth: 240
    implicitHeight: fieldHeight
    leftPadding: Units.l
    rightPadding: Units.l
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font: Typography.subheadline
    color: Theme.primaryText
    placeholderTextColor: Theme.placeholder
    selectionColor: Theme.accentFill
    selectedTextColor: Theme.primaryText

    // The templates draw no placeholder: the field shows its own while empty.
    Text {
        objectName: "fieldPlaceholder"
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        visible: field.text.length === 0 && field.preeditText.length === 0 && field.placeholderText.length > 0
        text: field.placeholderText
        textFormat: Text.PlainText
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    background: Item {
        Rectangle {
            objectName: "fieldFocusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: 11
            readonly property color danger: Theme.danger
            color: field.isInvalid ? Qt.rgba(danger.r, danger.g, danger.b, 0.12) : Theme.accentSoftFill
            border.width: field.outlinesFocus && field.isFocused && !field.isInvalid ? 2 * Units.hairline : 0
            border.color: Theme.accent
            opacity: field.isFocused || field.isInvalid ? 1 : 0
            visible: opacity > 0
        }
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusControl
            color: Theme.textBackground
            border.width: Units.hairline
            border.color: field.isInvalid ? Theme.danger : field.isFocused ? Theme.tertiaryText : Theme.border
        }
    }
}
