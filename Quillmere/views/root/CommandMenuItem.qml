import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// One menu item drawn from a command (a menu row of MenuCommands); an
// absent command hides the item. Its key is the menu bar's (MainMenuBar).
PopupMenuItem {
    id: item

    required property var commands
    property var command

    visible: command !== undefined
    height: visible ? implicitHeight : 0
    text: command ? command.title : ""
    enabled: command ? command.enabled : false
    onTriggered: commands.trigger(command.id)

    contentItem: RowLayout {
        spacing: Units.xxxl
        Text {
            Layout.fillWidth: true
            text: item.text
            textFormat: Text.PlainText
            font: Typography.body
            color: item.enabled ? Theme.primaryText : Theme.tertiaryText
        }
        Text {
            text: item.command ? item.command.shortcut : ""
            textFormat: Text.PlainText
            font: Typography.body
            color: Theme.tertiaryText
        }
    }
}
