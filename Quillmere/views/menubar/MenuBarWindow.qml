import QtQuick
import QtQuick.Controls
import Quillmere

// The tray panel's window: frameless, as tall as the panel, closed when it
// loses the keyboard (a click elsewhere) or on Escape.
Window {
    id: window

    required property var model
    required property var content

    objectName: "menuBarWindow"
    title: "Quillmere"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 360
    height: panel.implicitHeight
    color: Theme.windowBackground

    onActiveChanged: if (!active) hide()

    MenuBarPanel {
        id: panel
        content: window.content
        focus: true
    }
    // Escape closes the panel wherever the keyboard is in it (once its menu
    // closed, on no item at all), unless the menu is open: that takes it.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: !window.Overlay.overlay.visible
        onActivated: window.hide()
    }
}
