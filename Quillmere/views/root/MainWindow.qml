import QtQuick
import QtQuick.Controls
import Quillmere

// The main window: one per process, titled "Quillmere". Its content is the
// root view; closing it only hides it (the application keeps running).
ApplicationWindow {
    id: window

    // The application model.
    required property var model
    // The window's content asks for the settings window.
    signal settingsRequested()
    // The menu bar's commands (MenuCommands).
    required property var commands

    objectName: "mainWindow"
    title: "Quillmere"
    width: 1320
    height: 820
    minimumWidth: 980
    minimumHeight: 640
    color: Theme.windowBackground

    menuBar: MainMenuBar {
        commands: window.commands
    }

    RootView {
        id: content
        anchors.fill: parent
        model: window.model
        onSettingsRequested: window.settingsRequested()
    }
    // A menu of the menu bar that closes leaves the keyboard with the window
    // itself, above the content that hears Escape and the list's keys: it
    // goes back in.
    onActiveFocusItemChanged: if (activeFocusItem === contentItem) Qt.callLater(keyboardBack)
    function keyboardBack() {
        if (activeFocusItem === contentItem) content.takeKeyboard()
    }
    FocusRing {
        anchors.fill: parent
    }

    // The View menu's sidebar item says what the sidebar control would do.
    Binding {
        target: window.commands
        property: "layout"
        value: content.layoutModel
    }

    // Attachments the reader previews open in a window of their own, made
    // with the first preview and then kept. From its file: a start makes
    // neither the window nor its pane, nor loads their types and fonts.
    Loader {
        objectName: "attachmentPreviewSlot"
        active: false
        readonly property bool wanted: window.model.quickLookURL.toString() !== ""
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: setSource("../reader/AttachmentPreviewWindow.qml",
                                         { transientParent: window, model: window.model })
    }
}
