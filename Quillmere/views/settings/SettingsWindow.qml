import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The settings window: the tab bar of the nine panes over the panes, all
// built together, opening on General each time the window is made. Every
// control in it is tinted with the current accent colour, and re-tinted
// the moment the accent changes.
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
        id: bindings
    }
    SettingsTabs {
        id: tabs
    }

    // Once the window has drawn, while the person reads it, the Accounts
    // pane makes the form its first showing needs.
    property bool madeAhead: false
    onFrameSwapped: if (!madeAhead) {
        madeAhead = true
        accountsPane.prepare()
    }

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
        // One pane per tab, in the tabs' order. A pane of its own replaces
        // its placeholder here, given what it binds.
        StackLayout {
            id: panes
            objectName: "settingsPanes"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabBar.currentIndex

            GeneralSettings {
                model: window.model
                bindings: bindings
            }
            AccountsSettings {
                id: accountsPane
                model: window.model
            }
            AISettings {
                model: window.model
            }
            ConnectionSettings {
                model: window.model
                bindings: bindings
            }
            NotificationSettings {
                model: window.model
                bindings: bindings
            }
            RulesSettings {
                model: window.model
            }
            SnippetSettings {
                model: window.model
            }
            PrivacySettings {
                model: window.model
                bindings: bindings
            }
            ShortcutSettings {}
        }
    }

    FocusRing {
        anchors.fill: parent
    }
}
