import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The formatting commands in one small menu behind the "textformat" symbol.
// Its items name the Format menu's shortcuts but hold none themselves: two
// enabled shortcuts with one key would both stay silent.
PlainPointerButtonStyle {
    id: control

    property EditorController editor
    readonly property alias menu: items

    implicitWidth: 28
    implicitHeight: Units.controlHeight
    focusPolicy: Qt.TabFocus
    Accessible.name: "Formatting"
    Controls.ToolTip.text: "Formatting"
    Controls.ToolTip.visible: hovered && !items.visible
    Controls.ToolTip.delay: 600

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "textformat"
            size: Units.iconM
            color: Theme.secondaryText
        }
    }

    onClicked: items.toggleUnder(control, 0)

    PopupMenu {
        id: items
        objectName: "formattingMenuItems"
        takesKeyboardOnClick: false

        FormattingMenuItem {
            objectName: "menuBold"
            text: "Bold"; hint: "Ctrl+B"
            onTriggered: if (control.editor) control.editor.toggle(EditorController.BoldTrait)
        }
        FormattingMenuItem {
            objectName: "menuItalic"
            text: "Italic"; hint: "Ctrl+I"
            onTriggered: if (control.editor) control.editor.toggle(EditorController.ItalicTrait)
        }
        FormattingMenuItem {
            objectName: "menuUnderline"
            text: "Underline"; hint: "Ctrl+U"
            onTriggered: if (control.editor) control.editor.toggleUnderline()
        }
        PopupMenuSeparator {}
        FormattingMenuItem {
            objectName: "menuLink"
            text: "Add Link…"
            onTriggered: if (control.editor) control.editor.requestLink()
        }
        FormattingMenuItem {
            objectName: "menuList"
            text: "Bulleted List"
            onTriggered: if (control.editor) control.editor.toggleList()
        }
    }
}
