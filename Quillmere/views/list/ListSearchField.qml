import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The search field: edits the model's search text directly, every keystroke
// reloading the list; a magnifier before the text and a clear button after
// it while there is any. Esc empties it, as the clear button does.
FieldStyle {
    id: field

    required property AppModel model
    property string prompt

    function focusField() {
        forceActiveFocus()
        // Text inserted by a hint is typed on, not replaced.
        deselect()
        cursorPosition = length
    }

    objectName: "searchField"
    fieldHeight: 30
    outlinesFocus: true
    leftPadding: 30
    rightPadding: clear.visible ? 30 : 10
    font: Typography.text
    placeholderText: prompt
    text: model.searchText
    onTextEdited: model.searchText = text
    Accessible.role: Accessible.EditableText
    Accessible.name: "Search"
    Keys.onEscapePressed: (event) => {
        if (text.length === 0) { event.accepted = false; return }
        model.searchText = ""
    }

    Icon {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 13
        color: Theme.tertiaryText
    }
    IconButton {
        id: clear
        objectName: "clearSearch"
        anchors.right: parent.right
        anchors.rightMargin: Units.xxs
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length > 0
        size: 22
        symbol: "xmark.circle.fill"
        label: "Clear search"
        tint: Theme.tertiaryText
        // The keyboard stays in the field: a focused button would take the
        // next space typed as another click.
        focusPolicy: Qt.NoFocus
        onClicked: {
            field.model.searchText = ""
            field.forceActiveFocus()
        }
    }
}
