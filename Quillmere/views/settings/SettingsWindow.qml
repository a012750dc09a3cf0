import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The settings window: the tab bar of the nine panes over the panes, both
// made from the one list of tabs (SettingsTabs), all built together,
// opening on General each time the window is made. Every control in it is
// tinted with the current accent colour, and re-tinted the moment the
// accent changes.
ApplicationWindow {
    id: window

    required property var model
    // The pane shown: an index of the tabs.
    property alias currentIndex: tabBar.currentIndex

    objectName: "settingsWindow"
    title: "Settings"
    width: 700
    height: 580
    minimumWidth: 700
    maximumWidth: 700
    minimumHeight: 580
    maximumHeight: 580
    color: Theme.windowBackground
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.onInk

    // The stored settings the panes edit, shared by all of them.
    SettingsBindings {
        id: storedSettings
    }
    SettingsTabs {
        id: tabs
    }

    // Once the window has drawn, while the person reads it, the Accounts
    // pane makes the form its first showing needs.
    property bool madeAhead: false
    onFrameSwapped: if (!madeAhead) {
        madeAhead = true
        panes.children[tabs.indexOf("accounts")].prepare()
    }

    // The window opens, or comes back with nothing focused, with the
    // keyboard on the selected tab: a visible place, where Tab goes on from.
    onActiveChanged: if (active && (activeFocusItem === null || activeFocusItem === contentItem)) tabBar.takeKeyboard()

    // Escape closes the window, as a settings window does, unless a sheet or
    // menu is open over it: that one takes Escape for itself.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: !window.Overlay.overlay.visible
        onActivated: window.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SettingsTabBar {
            id: tabBar
            objectName: "settingsTabBar"
            Layout.fillWidth: true
            tabs: tabs.tabs
            currentIndex: tabs.indexOf("general")
        }
        Hairline {
            Layout.fillWidth: true
        }
        // One pane per tab, made from the tabs' own list in its order: a
        // pane's place here is its tab's index by construction.
        StackLayout {
            id: panes
            objectName: "settingsPanes"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabBar.currentIndex

            Component.onCompleted: {
                for (const tab of tabs.tabs)
                    window.paneViews[tab.name].createObject(panes)
            }
        }
    }

    // The view of each pane, by its tab's name, built with what it binds.
    readonly property var paneViews: ({
        general: generalPane,
        accounts: accountsPane,
        ai: aiPane,
        agents: agentsPane,
        notifications: notificationsPane,
        rules: rulesPane,
        snippets: snippetsPane,
        privacy: privacyPane,
        shortcuts: shortcutsPane
    })
    Component {
        id: generalPane
        GeneralSettings {
            model: window.model
            bindings: storedSettings
        }
    }
    Component {
        id: accountsPane
        AccountsSettings {
            model: window.model
        }
    }
    Component {
        id: aiPane
        AISettings {
            model: window.model
        }
    }
    Component {
        id: agentsPane
        ConnectionSettings {
            model: window.model
            bindings: storedSettings
        }
    }
    Component {
        id: notificationsPane
        NotificationSettings {
            model: window.model
            bindings: storedSettings
        }
    }
    Component {
        id: rulesPane
        RulesSettings {
            model: window.model
        }
    }
    Component {
        id: snippetsPane
        SnippetSettings {
            model: window.model
        }
    }
    Component {
        id: privacyPane
        PrivacySettings {
            model: window.model
            bindings: storedSettings
        }
    }
    Component {
        id: shortcutsPane
        ShortcutSettings {}
    }

    FocusRing {
        anchors.fill: parent
    }
}
