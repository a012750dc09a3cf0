import QtQuick
import QtQuick.Controls
import Quillmere

// The main window's menu bar. `commands` (MenuCommands) decides every
// item's title, shortcut and whether it is enabled; this only lays them out.
MenuBar {
    id: bar

    required property var commands
    readonly property var items: commands.items

    delegate: MenuBarTitle {}

    // The keys, live whether or not a menu is open. The items with a key
    // never change, so the shortcuts are made once and follow the items: a
    // model rebuilt on every change of the menus would replace them all, and
    // on a change of focus leave two of each key (each then ambiguous).
    property var shortcutIDs: []
    Component.onCompleted: shortcutIDs = commands.shortcuts.map(entry => entry.id)
    Instantiator {
        model: bar.shortcutIDs
        delegate: Shortcut {
            required property string modelData
            readonly property var command: bar.items[modelData]
            sequence: command ? command.shortcut : ""
            enabled: command ? command.enabled : false
            // Quitting works from every window (settings, the tray panel,
            // previews); the rest act on the main window's content.
            context: modelData === "quit" ? Qt.ApplicationShortcut : Qt.WindowShortcut
            onActivated: bar.commands.trigger(modelData)
        }
    }

    // Qt's menu bar stays in its open mode when a menu closes by anything
    // but the bar (Escape) with the pointer still on its title: the next
    // title would open on hover and close on the click. A close by the bar
    // itself gives the title the keyboard, and one by a press on the title
    // is the bar's once the click ends; after any other, the title's trigger
    // ends the open mode, and the keyboard goes back where the close left it.
    Instantiator {
        model: bar.menus
        delegate: Connections {
            required property var modelData
            target: modelData
            function onClosed() { Qt.callLater(bar.settle, modelData) }
            function onOpened() { bar.markFirstItem(modelData) }
        }
    }
    // A menu the keyboard opened (Right or Left from the next title's menu:
    // the pointer is not on its title) marks its first item, as Down does,
    // so the keyboard's place shows on an item rather than round the menu.
    function markFirstItem(menu) {
        if (menu.currentIndex >= 0) return
        for (let i = 0; i < count; ++i) {
            const title = itemAt(i)
            if (title.menu === menu && title.hovered) return
        }
        for (let j = 0; j < menu.count; ++j) {
            const entry = menu.itemAt(j)
            if (entry && entry.enabled && entry.text !== undefined && entry.text.length > 0) {
                menu.currentIndex = j
                return
            }
        }
    }
    function settle(menu) {
        let closed = null
        for (let i = 0; i < count; ++i) {
            const title = itemAt(i)
            if (title.menu.visible) return
            if (title.menu === menu) closed = title
        }
        if (!closed || !closed.highlighted || !closed.hovered || closed.pressed || closed.activeFocus) return
        const keyboard = Window.activeFocusItem
        closed.triggered()
        if (keyboard) keyboard.forceActiveFocus()
    }

    CommandMenu {
        title: "Quillmere"
        entries: MenuEntries {
            CommandMenuItem { command: bar.items.about; commands: bar.commands }
            CommandMenuItem { command: bar.items.checkForUpdates; commands: bar.commands }
            PopupMenuSeparator {}
            CommandMenuItem { command: bar.items.settings; commands: bar.commands }
            PopupMenuSeparator {}
            CommandMenuItem { command: bar.items.quit; commands: bar.commands }
        }
    }
    CommandMenu {
        title: "File"
        entries: MenuEntries {
            CommandMenuItem { command: bar.items.newMessage; commands: bar.commands }
            CommandMenuItem { command: bar.items.addAccount; commands: bar.commands }
        }
    }
    CommandMenu {
        title: "View"
        entries: MenuEntries {
            CommandMenuItem { command: bar.items.toggleSidebar; commands: bar.commands }
            CommandMenuItem { command: bar.items.searchMail; commands: bar.commands }
            CommandMenuItem { command: bar.items.assistant; commands: bar.commands }
            CommandMenuItem { command: bar.items.triage; commands: bar.commands }
            CommandMenuItem { command: bar.items.toggleDarkMode; commands: bar.commands }
            CommandMenuItem { command: bar.items.commandPalette; commands: bar.commands }
        }
    }
    CommandMenu {
        title: "Message"
        entries: MenuEntries {
            CommandMenuItem { command: bar.items.reply; commands: bar.commands }
            CommandMenuItem { command: bar.items.replyAll; commands: bar.commands }
            CommandMenuItem { command: bar.items.forward; commands: bar.commands }
            PopupMenuSeparator {}
            CommandMenuItem { command: bar.items.archive; commands: bar.commands }
            CommandMenuItem { command: bar.items["delete"]; commands: bar.commands }
            CommandMenu {
                title: "Snooze"
                enabled: bar.items.snooze.enabled
                CommandMenuItem { command: bar.items["snooze.laterToday"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["snooze.tomorrow"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["snooze.nextWeek"]; commands: bar.commands }
            }
            PopupMenuSeparator {}
            CommandMenuItem { command: bar.items.summarize; commands: bar.commands }
            CommandMenuItem { command: bar.items.threadAssistant; commands: bar.commands }
            PopupMenuSeparator {}
            CommandMenuItem { command: bar.items.star; commands: bar.commands }
            CommandMenuItem { command: bar.items.markRead; commands: bar.commands }
            PopupMenuSeparator {}
            CommandMenuItem { command: bar.items.undo; commands: bar.commands }
            CommandMenuItem { command: bar.items.checkMail; commands: bar.commands }
        }
    }
    CommandMenu {
        title: "Format"
        entries: MenuEntries {
            CommandMenu {
                title: "Font"
                enabled: bar.items.font.enabled
                CommandMenuItem { command: bar.items["format.bold"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["format.italic"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["format.underline"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["format.bigger"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["format.smaller"]; commands: bar.commands }
            }
            CommandMenu {
                title: "Text"
                enabled: bar.items.text.enabled
                CommandMenuItem { command: bar.items["format.alignLeft"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["format.center"]; commands: bar.commands }
                CommandMenuItem { command: bar.items["format.alignRight"]; commands: bar.commands }
            }
        }
    }
    CommandMenu {
        title: "Help"
        entries: MenuEntries {
            CommandMenuItem { command: bar.items.website; commands: bar.commands }
            CommandMenuItem { command: bar.items.support; commands: bar.commands }
        }
    }
}
