import QtQuick
import QtQuick.Controls
import Quillmere

// The settings window: hidden until "Settings…" opens it; its panes come
// with the settings views.
ApplicationWindow {
    id: window

    required property var model

    objectName: "settingsWindow"
    title: "Settings"
    width: 640
    height: 480
    color: Theme.windowBackground

    Text {
        anchors.centerIn: parent
        text: "Settings come in a later version of Quillmere."
        font: Typography.body
        color: Theme.secondaryText
    }
}
