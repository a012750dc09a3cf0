import QtQuick
import QtQuick.Templates as T
import Quillmere

// The palette's search row: the magnifying glass, a plain field bound to the
// query and the "esc" key cap. While the field has the keyboard, Up and Down
// move the highlight without wrapping, Escape closes and Return runs the
// highlighted row; every other key types.
Item {
    id: row

    required property CommandPaletteModel commands

    function focusField() { field.forceActiveFocus() }

    implicitHeight: 52

    Icon {
        id: glass
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 17
        color: Theme.tertiaryText
    }
    T.TextField {
        id: field
        objectName: "paletteField"
        anchors.left: glass.right
        anchors.leftMargin: Units.l
        anchors.right: escKey.left
        anchors.rightMargin: Units.l
        anchors.verticalCenter: parent.verticalCenter
        implicitHeight: 24
        padding: 0
        verticalAlignment: TextInput.AlignVCenter
        font: Typography.large
        color: Theme.primaryText
        placeholderText: "Type a command, mailbox or search"
        placeholderTextColor: Theme.placeholder
        selectionColor: Theme.accentFill
        selectedTextColor: Theme.primaryText
        text: row.commands.query
        onTextEdited: row.commands.query = text
        onAccepted: row.commands.runHighlighted()
        Keys.onUpPressed: row.commands.highlightPrevious()
        Keys.onDownPressed: row.commands.highlightNext()
        Keys.onEscapePressed: row.commands.close()
        Accessible.name: "Search commands"

        // The template draws no placeholder of its own.
        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: field.text.length === 0 && field.preeditText.length === 0
            text: field.placeholderText
            textFormat: Text.PlainText
            font: field.font
            color: field.placeholderTextColor
            elide: Text.ElideRight
        }
    }
    Kbd {
        id: escKey
        anchors.right: parent.right
        anchors.rightMargin: Units.xl
        anchors.verticalCenter: parent.verticalCenter
        keys: "esc"
    }
}
